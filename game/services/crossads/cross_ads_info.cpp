/*
 * Converts cross-ad entries between text and CrossAdsInfo: JSON for a single entry, and a compact
 * list with ';' between entries and '-' between fields. FromJson returns no value for input it
 * rejects; Parse stops at the first bad entry, sets error and keeps the entries read before it.
 */
#include "game/services/crossads/cross_ads_info.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace tickle {

std::string CrossAdsInfo::ToJson() const {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["videoUrl"] = videoUrl;
  j["gameUrl"] = gameUrl;
  j["gameName"] = gameName;
  // Bytes that are not valid UTF-8 are replaced, where the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<CrossAdsInfo> CrossAdsInfo::FromJson(const std::string& text) {
  // With exceptions off, malformed text gives a discarded value, which the is_object() test
  // rejects.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto id = j.find("id");
  if (id == j.end() || !id->is_number_integer()) return std::nullopt;
  int64_t v = id->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  CrossAdsInfo info;
  info.id = int32_t(v);
  for (auto [key, field] : {std::pair{"videoUrl", &info.videoUrl}, std::pair{"gameUrl", &info.gameUrl},
                            std::pair{"gameName", &info.gameName}}) {
    auto it = j.find(key);
    // A missing or null text leaves its field at the default; another non-string type rejects the
    // whole entry.
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
  }
  return info;
}

namespace {
// Yields at least one piece, even for empty text: "a;;b" gives "a", "" and "b". The views point
// into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

std::string Shown(std::string_view piece) {
  constexpr size_t kShown = 40;
  return piece.size() <= kShown ? std::string(piece) : std::string(piece.substr(0, kShown)) + "...";
}
}  // namespace

CrossAdsParse CrossAdsWire::Parse(const std::string& text, size_t room) {
  CrossAdsParse out;
  std::vector<std::string_view> pieces = Split(text, ';');
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Tested before the entry is read, so surplus entries are counted but not validated: 5 pieces
    // with room for 3 give dropped = 2.
    if (out.entries.size() >= room) {
      out.dropped = pieces.size() - i;
      break;
    }
    std::string_view piece = pieces[i];
    std::vector<std::string_view> f = Split(piece, '-');
    std::string where = "entry " + std::to_string(i) + " \"" + Shown(piece) + "\"";
    // Empty text is one empty piece, so it ends here with 1 of the 4 fields.
    if (f.size() < 4) {
      out.error = where + " has " + std::to_string(f.size()) + " of the 4 fields";
      return out;
    }
    int32_t id = 0;
    auto [end, ec] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), id);
    // from_chars stops at the first character that does not fit, so the end test is what rejects
    // "12x".
    if (f[0].empty() || ec != std::errc() || end != f[0].data() + f[0].size()) {
      out.error = where + ": the id is not a whole number from " + std::to_string(INT32_MIN) + " to " +
                  std::to_string(INT32_MAX);
      return out;
    }
    for (int k = 1; k < 4; ++k)
      if (f[size_t(k)].size() > kMaxFieldBytes) {
        out.error = where + ": a field is longer than " + std::to_string(kMaxFieldBytes) + " bytes";
        return out;
      }
    out.entries.emplace_back(id, std::string(f[1]), std::string(f[2]), std::string(f[3]));
  }
  return out;
}

}  // namespace tickle
