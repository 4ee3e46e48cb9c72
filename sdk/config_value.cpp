// Reading configuration text as numbers and switches, and the names of the suite's codes.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "sdk/cloud_suite.h"

namespace tickle::sdk {

// The whole text must be one decimal number: "42" and "-7" pass, "42px", " 42" and empty text give
// none.
std::optional<int64_t> ConfigValue::LongValue() const {
  // strtoll would skip leading white space without a word, so such text is turned away first.
  if (text_.empty() || std::isspace(static_cast<unsigned char>(text_[0]))) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text_.c_str(), &end, 10);
  // ERANGE marks a number too big for the type, an unmoved end means no digits, and a character
  // left at end means trailing text. errno was cleared because strtoll does not reset it on
  // success.
  if (errno == ERANGE || end == text_.c_str() || *end != '\0') return std::nullopt;
  return int64_t(v);
}

// Compares a lower-cased copy, untrimmed: "TRUE" is true, "true " gives none.
std::optional<bool> ConfigValue::BooleanValue() const {
  std::string t = text_;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  return std::nullopt;
}

const char* DependencyStatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

// Takes the plain number a task error carries; 7 matches no case and ends as "Unknown".
const char* MessagingErrorName(int code) {
  switch (MessagingError(code)) {
    case MessagingError::None: return "None";
    case MessagingError::Unknown: return "Unknown";
    case MessagingError::InvalidTopicName: return "InvalidTopicName";
    case MessagingError::ServiceNotAvailable: return "ServiceNotAvailable";
  }
  return "Unknown";
}

}  // namespace tickle::sdk
