// JSON readers for clips, animator controllers and skeleton data. Every problem is reported with
// the key path where it sits ("curves[2].keys[1]"); reading goes on after a problem so that one
// pass reports all of them.
#include "engine/anim/animation_json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "engine/anim/animation_assets.h"
#include "engine/core/log.h"

namespace tickle::animjson {

using nlohmann::json;

// Builds a line such as "[anim] walk: curves[2].keys: missing". An empty key is left out, which
// suits problems of the document as a whole. The readers below compare count() before and after
// their work to decide whether to return a result.
void Problems::Add(std::string_view key, std::string_view what) {
  std::string line = "[anim] " + source_ + ": ";
  if (!key.empty()) line.append(key).append(": ");
  line.append(what);
  lines_.Add(line);
}

namespace {

// At the top level `key` is empty and no dot is written: "length" there, but "curves[2].keys"
// inside a curve.
std::string Sub(const std::string& key, std::string_view name) {
  return key.empty() ? std::string(name) : key + "." + std::string(name);
}
std::string Index(const std::string& key, size_t i) {
  return key + "[" + std::to_string(i) + "]";
}

// A number that is finite as a float (1e39 is not).
bool FiniteFloat(const json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // Written as a negated "<=" so that NaN is refused along with values too large. `out` is left
  // untouched on failure.
  if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return false;
  out = float(d);
  return true;
}

// A time in seconds: finite, from 0 to kMaxClipSeconds. Empty when it is one, else the problem.
std::string TimeProblem(float t) {
  // Expects a finite `t`, so callers pass it through FiniteFloat first. Both 0 and kMaxClipSeconds
  // itself are accepted.
  if (t < 0) return "negative time";
  if (t > kMaxClipSeconds) return "a time beyond " + std::to_string(int(kMaxClipSeconds)) + " s";
  return {};
}

// Optional members: absent leaves `out` unchanged; present with the wrong kind is a problem.
bool ReadFloat(const json& obj, const char* name, float& out, const std::string& key, Problems& p) {
  // Returns true only when a value was stored. False covers both an absent member and a bad one;
  // only the bad one is reported, so callers that need to tell them apart must check for the
  // member themselves.
  auto it = obj.find(name);
  if (it == obj.end()) return false;
  if (!FiniteFloat(*it, out)) {
    p.Add(Sub(key, name), it->is_number() ? "a number too large" : "expected a number");
    return false;
  }
  return true;
}
bool ReadInt(const json& obj, const char* name, int& out, const std::string& key, Problems& p) {
  auto it = obj.find(name);
  if (it == obj.end()) return false;
  // The range is tested on the 64-bit value before it is narrowed to int: 3000000000 is refused
  // instead of being cut down. A number written as 2.0 is not an integer to the JSON library and
  // is refused too.
  if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN ||
      it->get<int64_t>() > INT32_MAX) {
    p.Add(Sub(key, name), "expected a whole number");
    return false;
  }
  out = it->get<int>();
  return true;
}
bool ReadBool(const json& obj, const char* name, bool& out, const std::string& key, Problems& p) {
  auto it = obj.find(name);
  if (it == obj.end()) return false;
  if (!it->is_boolean()) {
    p.Add(Sub(key, name), "expected true or false");
    return false;
  }
  out = it->get<bool>();
  return true;
}
// With `required` set, an absent member is reported as well; otherwise absence is silent and `out`
// keeps its value.
bool ReadString(const json& obj, const char* name, std::string& out, const std::string& key,
                Problems& p, bool required = false) {
  auto it = obj.find(name);
  if (it == obj.end()) {
    if (required) p.Add(Sub(key, name), "missing");
    return false;
  }
  if (!it->is_string()) {
    p.Add(Sub(key, name), "expected a string");
    return false;
  }
  out = it->get<std::string>();
  return true;
}
// The returned pointer points into `obj`, so it is valid only while the document lives. Null means
// absent or not a list; an empty list is returned as a list.
const json* ReadArray(const json& obj, const char* name, const std::string& key, Problems& p,
                      bool required = false) {
  auto it = obj.find(name);
  if (it == obj.end()) {
    if (required) p.Add(Sub(key, name), "missing");
    return nullptr;
  }
  if (!it->is_array()) {
    p.Add(Sub(key, name), "expected a list");
    return nullptr;
  }
  return &*it;
}

struct PropertyRef {
  ClipTrackKind kind;
  int channel;  // -1: every channel of the vector or colour
  int width;    // channels of the whole value
};

// Turns a property name into a track kind and channel range: "localPosition" gives channel -1 and
// width 3, "color.a" gives channel 3 and width 4. `out` is written only on success.
bool ParseProperty(const std::string& text, PropertyRef& out) {
  struct Entry {
    const char* prefix;
    ClipTrackKind kind;
    const char* channels;
  };
  static const Entry kEntries[] = {
      {"localPosition", ClipTrackKind::LocalPosition, "xyz"},
      {"localEulerAngles", ClipTrackKind::LocalEulerAngles, "xyz"},
      {"localScale", ClipTrackKind::LocalScale, "xyz"},
      {"color", ClipTrackKind::Color, "rgba"},
  };
  // Activity and sprite have no channel letters. They use channel 0, which also gives them a mask
  // bit for the check against animating the same thing twice.
  if (text == "active") {
    out = {ClipTrackKind::Active, 0, 1};
    return true;
  }
  if (text == "sprite") {
    out = {ClipTrackKind::Sprite, 0, 1};
    return true;
  }
  for (const Entry& e : kEntries) {
    const std::string prefix = e.prefix;
    const int width = int(std::char_traits<char>::length(e.channels));
    if (text == prefix) {
      out = {e.kind, -1, width};
      return true;
    }
    // Exactly one dot and one letter may follow the prefix, so "localPosition.xy" is refused. A
    // letter from the wrong set, as in "color.x", matches no channel and ends in the final false.
    if (text.size() == prefix.size() + 2 && text.starts_with(prefix) &&
        text[prefix.size()] == '.') {
      for (int i = 0; i < width; ++i) {
        if (text.back() == e.channels[i]) {
          out = {e.kind, i, width};
          return true;
        }
      }
    }
  }
  return false;
}

// A number, or for an activity curve a bool.
bool KeyNumber(const json& v, float& out) {
  if (v.is_number()) return FiniteFloat(v, out);
  if (v.is_boolean()) {
    // 1 and 0 fall on either side of the 0.5 threshold that ApplyTrack uses for activity.
    out = v.get<bool>() ? 1.0f : 0.0f;
    return true;
  }
  return false;
}

// Splits a key written as [time, value, inTangent?, outTangent?] or as an object.
bool SplitKey(const json& k, const json*& time, const json*& value, const json*& in,
              const json*& out) {
  // All four are cleared first, so a null `in` or `out` afterwards means that the tangent was not
  // given. The pointers point into `k`, and the kinds of the values are left for the caller to
  // check.
  time = value = in = out = nullptr;
  if (k.is_array()) {
    if (k.size() < 2 || k.size() > 4) return false;
    time = &k[0];
    value = &k[1];
    if (k.size() == 4) {
      in = &k[2];
      out = &k[3];
    } else if (k.size() == 3) {
      // The list form takes both tangents or neither, whereas the object form below may give just
      // one.
      return false;
    }
    return true;
  }
  if (k.is_object()) {
    auto t = k.find("time"), v = k.find("value");
    if (t == k.end() || v == k.end()) return false;
    time = &*t;
    value = &*v;
    if (auto i = k.find("inTangent"); i != k.end()) in = &*i;
    if (auto o = k.find("outTangent"); o != k.end()) out = &*o;
    return true;
  }
  return false;
}

// Several curve entries can end up in one track: "localPosition.x" and "localPosition.y" on the
// same path fill two channels of a single ClipTrack. A bad key is reported and skipped so that the
// remaining keys are still checked; ReadClip then drops the whole clip.
void ReadCurve(const json& c, const std::string& key, AnimationClip& clip, Problems& p) {
  if (!c.is_object()) {
    p.Add(key, "expected an object");
    return;
  }
  std::string path, propertyText;
  // The path is optional; when absent it stays empty, which means the animated object itself.
  ReadString(c, "path", path, key, p);
  if (!ReadString(c, "property", propertyText, key, p, true)) return;
  PropertyRef prop{};
  if (!ParseProperty(propertyText, prop)) {
    p.Add(Sub(key, "property"), "unknown property \"" + propertyText + "\"");
    return;
  }
  CurveInterpolation interp = CurveInterpolation::Linear;
  if (std::string text; ReadString(c, "interpolation", text, key, p)) {
    if (text == "constant") {
      interp = CurveInterpolation::Constant;
    } else if (text == "linear") {
      interp = CurveInterpolation::Linear;
    } else if (text == "hermite") {
      interp = CurveInterpolation::Hermite;
    } else {
      p.Add(Sub(key, "interpolation"),
            "expected constant, linear or hermite, not \"" + text + "\"");
    }
  }
  // Activity is always stepped. An interpolation given for it is still checked above, then
  // overridden here.
  if (prop.kind == ClipTrackKind::Active) interp = CurveInterpolation::Constant;

  // `track` points into clip.tracks, so nothing may be added to that vector between here and the
  // end of the function.
  ClipTrack* track = nullptr;
  for (ClipTrack& t : clip.tracks)
    if (t.path == path && t.kind == prop.kind) track = &t;
  if (!track) {
    clip.tracks.push_back(ClipTrack{path, prop.kind, {}, 0, {}});
    track = &clip.tracks.back();
  }
  // The channels this entry fills: "color" covers 0 to 3, "color.a" only 3.
  const int first = prop.channel < 0 ? 0 : prop.channel;
  const int last = prop.channel < 0 ? prop.width - 1 : prop.channel;
  for (int ch = first; ch <= last; ++ch) {
    // Catches overlaps between whole and single properties too: "localScale" after "localScale.y"
    // is reported, while "localScale.x" after "localScale.y" is fine.
    if (track->Has(ch)) {
      p.Add(Sub(key, "property"), "\"" + propertyText + "\" on \"" + path + "\" is animated twice");
      return;
    }
    track->channelMask |= uint8_t(1u << ch);
    // Interpolation is kept per channel, so x may be linear and y constant within the same track.
    track->channels[ch].interpolation = interp;
  }

  const json* keys = ReadArray(c, "keys", key, p, true);
  if (!keys) return;
  const std::string keysKey = Sub(key, "keys");
  for (size_t i = 0; i < keys->size(); ++i) {
    const std::string kk = Index(keysKey, i);
    const json *time, *value, *in, *out;
    float t = 0;
    // SplitKey has to come first in this test: `time` is set and may be dereferenced only after it
    // returns true.
    if (!SplitKey((*keys)[i], time, value, in, out) || !time->is_number()) {
      p.Add(kk,
            "expected [time, value], [time, value, inTangent, outTangent] or "
            "{\"time\", \"value\"}");
      continue;
    }
    if (!FiniteFloat(*time, t)) t = kMaxClipSeconds + 1;  // reported as beyond the bound
    if (std::string problem = TimeProblem(t); !problem.empty()) {
      p.Add(kk, problem);
      continue;
    }
    // Sprite keys carry text and go to stringKeys. They leave the loop body here, before tangents
    // are looked at.
    if (prop.kind == ClipTrackKind::Sprite) {
      if (!value->is_string()) {
        p.Add(kk, "expected a sprite path as the value");
        continue;
      }
      track->stringKeys.push_back({t, value->get<std::string>()});
      continue;
    }
    ClipKey k;
    k.time = t;
    // A tangent that was not given stays 0, which makes a Hermite curve flat on that side of the
    // key.
    if ((in && !FiniteFloat(*in, k.inTangent)) || (out && !FiniteFloat(*out, k.outTangent))) {
      p.Add(kk, "tangents must be finite numbers");
      continue;
    }
    // Single channels, activity among them, take a plain number or a bool as the value; whole
    // vectors and colours go on to the list form below.
    if (prop.channel >= 0) {
      if (!KeyNumber(*value, k.value)) {
        p.Add(kk, "expected a finite number as the value");
        continue;
      }
      track->channels[prop.channel].keys.push_back(k);
      continue;
    }
    // The exact size is checked before the elements are read, so the indexing below stays inside
    // both the list and `values`.
    if (!value->is_array() || int(value->size()) != prop.width) {
      p.Add(kk, "expected a list of " + std::to_string(prop.width) + " numbers as the value");
      continue;
    }
    float values[4];
    bool ok = true;
    for (int ch = 0; ch < prop.width; ++ch) ok = ok && FiniteFloat((*value)[ch], values[ch]);
    if (!ok) {
      p.Add(kk,
            "expected a list of " + std::to_string(prop.width) + " finite numbers as the value");
      continue;
    }
    // One key of a whole property becomes one key per channel: [0.5, [1, 2, 3]] on "localScale"
    // adds keys at 0.5 s with 1, 2 and 3. The channels all share the key's tangents.
    for (int ch = 0; ch < prop.width; ++ch) {
      ClipKey kc = k;
      kc.value = values[ch];
      track->channels[ch].keys.push_back(kc);
    }
  }
}

// The time and function name are required, and the event is dropped without them. The arguments
// are optional and keep the defaults of AnimationEvent when absent.
void ReadEvent(const json& e, const std::string& key, AnimationClip& clip, Problems& p) {
  if (!e.is_object()) {
    p.Add(key, "expected an object");
    return;
  }
  AnimationEvent ev;
  // Checked separately because ReadFloat says nothing about an absent member.
  if (!e.contains("time")) {
    p.Add(Sub(key, "time"), "missing");
    return;
  }
  if (!ReadFloat(e, "time", ev.time, key, p)) return;
  if (std::string problem = TimeProblem(ev.time); !problem.empty()) {
    p.Add(Sub(key, "time"), problem);
    return;
  }
  if (!ReadString(e, "function", ev.functionName, key, p, true)) return;
  ReadString(e, "string", ev.stringParameter, key, p);
  ReadFloat(e, "float", ev.floatParameter, key, p);
  ReadInt(e, "int", ev.intParameter, key, p);
  clip.events.push_back(std::move(ev));
}

}  // namespace

// Only reports; reading goes on afterwards, and the added problem makes ReadController and
// ReadSkeletonData return null at their end.
void CheckVersion(const json& j, Problems& p) {
  auto it = j.find("format_version");
  if (it == j.end()) return;  // files written before versions existed read as version 1
  if (!it->is_number_integer() || it->get<int64_t>() != 1)
    p.Add("format_version", "unsupported version (expected 1)");
}

std::shared_ptr<AnimationClip> ReadClip(const json& j, const std::string& key, Problems& p) {
  if (!j.is_object()) {
    p.Add(key, "expected an object");
    return nullptr;
  }
  // `p` may already hold problems from elsewhere in the same document, so only those added from
  // here on decide whether this clip is good.
  const int before = p.count();
  auto clip = std::make_shared<AnimationClip>();
  ReadString(j, "name", clip->name, key, p);
  if (ReadFloat(j, "length", clip->length, key, p)) {
    if (std::string problem = TimeProblem(clip->length); !problem.empty())
      p.Add(Sub(key, "length"), problem);
  }
  ReadBool(j, "loop", clip->loop, key, p);
  if (const json* curves = ReadArray(j, "curves", key, p)) {
    for (size_t i = 0; i < curves->size(); ++i)
      ReadCurve((*curves)[i], Index(Sub(key, "curves"), i), *clip, p);
  }
  if (const json* events = ReadArray(j, "events", key, p)) {
    for (size_t i = 0; i < events->size(); ++i)
      ReadEvent((*events)[i], Index(Sub(key, "events"), i), *clip, p);
  }
  // Returns a complete clip or none. The checks above rely on this when they carry on with a
  // partly filled clip.
  if (p.count() != before) return nullptr;
  // Has to wait until all curves and events are in: the file may list them in any order, and
  // sorting and the final length depend on the full set.
  clip->Finish();
  return clip;
}

namespace {

// Names are matched exactly, including upper and lower case. `out` is unchanged when the name is
// unknown.
bool ParseParameterType(const std::string& s, AnimatorControllerParameterType& out) {
  using T = AnimatorControllerParameterType;
  if (s == "Float")
    out = T::Float;
  else if (s == "Int")
    out = T::Int;
  else if (s == "Bool")
    out = T::Bool;
  else if (s == "Trigger")
    out = T::Trigger;
  else
    return false;
  return true;
}

bool ParseConditionMode(const std::string& s, AnimatorConditionMode& out) {
  using M = AnimatorConditionMode;
  if (s == "If")
    out = M::If;
  else if (s == "IfNot")
    out = M::IfNot;
  else if (s == "Greater")
    out = M::Greater;
  else if (s == "Less")
    out = M::Less;
  else if (s == "Equals")
    out = M::Equals;
  else if (s == "NotEqual")
    out = M::NotEqual;
  else
    return false;
  return true;
}

// If and IfNot test bools and triggers, Greater and Less test numbers, and the equality modes
// accept only Int. A Float parameter can therefore be compared by order but not for equality.
bool ModeFits(AnimatorConditionMode mode, AnimatorControllerParameterType type) {
  using M = AnimatorConditionMode;
  using T = AnimatorControllerParameterType;
  switch (mode) {
    case M::If:
    case M::IfNot:
      return type == T::Bool || type == T::Trigger;
    case M::Greater:
    case M::Less:
      return type == T::Float || type == T::Int;
    case M::Equals:
    case M::NotEqual:
      return type == T::Int;
  }
  return false;
}

// Runs before the transitions are read, since conditions store the index of a parameter in
// c.parameters.
void ReadParameters(const json& j, AnimatorController& c, Problems& p) {
  const json* list = ReadArray(j, "parameters", "", p);
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string key = Index("parameters", i);
    const json& e = (*list)[i];
    if (!e.is_object()) {
      p.Add(key, "expected an object");
      continue;
    }
    AnimatorControllerParameter par;
    std::string type;
    if (!ReadString(e, "name", par.name, key, p, true)) continue;
    if (!ReadString(e, "type", type, key, p, true)) continue;
    if (!ParseParameterType(type, par.type)) {
      p.Add(Sub(key, "type"), "expected Float, Int, Bool or Trigger, not \"" + type + "\"");
      continue;
    }
    // Names must be unique because conditions look parameters up by name.
    if (c.FindParameter(par.name) >= 0) {
      p.Add(Sub(key, "name"), "parameter \"" + par.name + "\" defined twice");
      continue;
    }
    if (auto d = e.find("default"); d != e.end()) {
      using T = AnimatorControllerParameterType;
      bool fits = false;
      if (par.type == T::Float) {
        fits = FiniteFloat(*d, par.defaultFloat);
      } else if (par.type == T::Int) {
        fits = d->is_number_integer() && d->get<int64_t>() >= INT32_MIN &&
               d->get<int64_t>() <= INT32_MAX;
        if (fits) par.defaultInt = d->get<int>();
      } else {
        // Reached for Bool and Trigger alike; both keep their default in defaultBool.
        fits = d->is_boolean();
        if (fits) par.defaultBool = d->get<bool>();
      }
      if (!fits) p.Add(Sub(key, "default"), "does not fit the type " + type);
    }
    // A parameter with a bad default is still added, so conditions that name it do not set off
    // further "no parameter" errors.
    c.parameters.push_back(std::move(par));
  }
}

// Needs the clips of the document to be read already, as "clip" is looked up in `inlineClips` by
// name. A state that names neither a clip nor a clip asset is accepted and has a null clip.
void ReadStates(const json& j, AnimatorController& c,
                const std::vector<std::shared_ptr<const AnimationClip>>& inlineClips, Problems& p) {
  const json* list = ReadArray(j, "states", "", p, true);
  if (!list) return;
  if (list->empty()) p.Add("states", "a controller needs at least one state");
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string key = Index("states", i);
    const json& e = (*list)[i];
    if (!e.is_object()) {
      p.Add(key, "expected an object");
      continue;
    }
    AnimatorState s;
    if (!ReadString(e, "name", s.name, key, p, true)) continue;
    if (c.FindState(s.name) >= 0) {
      p.Add(Sub(key, "name"), "state \"" + s.name + "\" defined twice");
      continue;
    }
    std::string clipName, clipAsset;
    if (ReadString(e, "clip", clipName, key, p)) {
      for (auto& clip : inlineClips)
        if (clip->name == clipName) s.clip = clip;
      if (!s.clip) p.Add(Sub(key, "clip"), "no clip \"" + clipName + "\" in \"clips\"");
    } else if (ReadString(e, "clipAsset", clipAsset, key, p)) {
      s.clip = AnimationAssets::LoadClip(clipAsset);
      if (!s.clip) p.Add(Sub(key, "clipAsset"), "cannot load \"" + clipAsset + "\"");
    }
    // The clip's own loop setting is the default, and an explicit "loop" on the state replaces it
    // two lines down. The order matters: swapped, the state's setting would be lost.
    s.loop = s.clip && s.clip->loop;
    ReadFloat(e, "speed", s.speed, key, p);
    ReadBool(e, "loop", s.loop, key, p);
    // A state whose clip failed is still added, so transitions that name it do not report it as
    // missing too.
    c.states.push_back(std::move(s));
  }
}

// Gives the index of the named state, kAnyState, or -2 once a problem has been reported.
// `allowAny` is set only for the "from" side, because a transition has to end in a real state.
int StateIndex(const json& e, const char* name, const std::string& key, const AnimatorController& c,
               Problems& p, bool allowAny) {
  std::string text;
  if (!ReadString(e, name, text, key, p, true)) return -2;
  // Tested before the lookup, so on the "from" side this text is never taken as the name of a
  // state.
  if (allowAny && text == "Any State") return AnimatorTransition::kAnyState;
  const int s = c.FindState(text);
  if (s < 0) p.Add(Sub(key, name), "no state \"" + text + "\"");
  return s < 0 ? -2 : s;
}

// States and parameters must already be complete, because both are stored here as indices.
void ReadTransitions(const json& j, AnimatorController& c, Problems& p) {
  const json* list = ReadArray(j, "transitions", "", p);
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string key = Index("transitions", i);
    const json& e = (*list)[i];
    if (!e.is_object()) {
      p.Add(key, "expected an object");
      continue;
    }
    AnimatorTransition t;
    // Both ends are resolved before either is judged, so one pass reports a bad "from" and a bad
    // "to".
    const int from = StateIndex(e, "from", key, c, p, true);
    const int to = StateIndex(e, "to", key, c, p, false);
    ReadBool(e, "hasExitTime", t.hasExitTime, key, p);
    ReadFloat(e, "exitTime", t.exitTime, key, p);
    ReadFloat(e, "duration", t.duration, key, p);
    ReadFloat(e, "offset", t.offset, key, p);
    ReadBool(e, "canTransitionToSelf", t.canTransitionToSelf, key, p);
    bool ok = from != -2 && to != -2;
    if (const json* conds = ReadArray(e, "conditions", key, p)) {
      for (size_t k = 0; k < conds->size(); ++k) {
        const std::string ck = Index(Sub(key, "conditions"), k);
        const json& ce = (*conds)[k];
        if (!ce.is_object()) {
          p.Add(ck, "expected an object");
          ok = false;
          continue;
        }
        AnimatorCondition cond;
        // A condition without a mode tests with If, which suits only Bool and Trigger parameters;
        // for a number ModeFits then reports it.
        std::string par, mode = "If";
        if (!ReadString(ce, "parameter", par, ck, p, true)) {
          ok = false;
          continue;
        }
        cond.parameter = c.FindParameter(par);
        ReadString(ce, "mode", mode, ck, p);
        ReadFloat(ce, "threshold", cond.threshold, ck, p);
        // The order of these tests matters: a parameter that was not found has a negative index
        // and must be ruled out before c.parameters is indexed.
        if (cond.parameter < 0) {
          p.Add(Sub(ck, "parameter"), "no parameter \"" + par + "\"");
          ok = false;
        } else if (!ParseConditionMode(mode, cond.mode)) {
          p.Add(Sub(ck, "mode"), "unknown mode \"" + mode + "\"");
          ok = false;
        } else if (!ModeFits(cond.mode, c.parameters[cond.parameter].type)) {
          p.Add(Sub(ck, "mode"), "\"" + mode + "\" cannot test parameter \"" + par + "\"");
          ok = false;
        }
        t.conditions.push_back(cond);
      }
    }
    // Without a condition or an exit time nothing would say when to take the transition. Testing
    // `ok` first avoids this message when conditions were given but failed to read.
    if (ok && t.conditions.empty() && !t.hasExitTime) {
      p.Add(key, "a transition needs a condition or an exit time");
      ok = false;
    }
    if (!ok) continue;
    t.from = from;
    t.to = to;
    c.transitions.push_back(std::move(t));
  }
}

// A list entry that is either a clip object (which must be named) or a clip asset path.
std::shared_ptr<const AnimationClip> ReadNamedClip(const json& e, const std::string& key,
                                                   Problems& p) {
  // A string is an asset path and goes through the shared cache. The failure is also reported
  // here, under the key of the entry that asked for it.
  if (e.is_string()) {
    auto clip = AnimationAssets::LoadClip(e.get<std::string>());
    if (!clip) p.Add(key, "cannot load \"" + e.get<std::string>() + "\"");
    return clip;
  }
  // States and mixes refer to clips by name, so an inline clip has to carry one. Entries that are
  // neither text nor object fall through to ReadClip, which reports them.
  if (e.is_object() && !e.contains("name")) {
    p.Add(Sub(key, "name"), "missing");
    return nullptr;
  }
  return ReadClip(e, key, p);
}

}  // namespace

// Sections are read in order of dependence, whatever their order in the file: states look up
// clips, and the default state and transitions look up states and parameters. Any problem in any
// section makes the result null.
std::shared_ptr<AnimatorController> ReadController(const json& j, Problems& p) {
  if (!j.is_object()) {
    p.Add("", "expected an object");
    return nullptr;
  }
  const int before = p.count();
  CheckVersion(j, p);
  auto c = std::make_shared<AnimatorController>();
  ReadString(j, "name", c->name, "", p);
  // Holds the listed clips while states are matched to them; each state then shares ownership of
  // the clip it uses.
  std::vector<std::shared_ptr<const AnimationClip>> inlineClips;
  if (const json* clips = ReadArray(j, "clips", "", p)) {
    for (size_t i = 0; i < clips->size(); ++i)
      if (auto clip = ReadNamedClip((*clips)[i], Index("clips", i), p))
        inlineClips.push_back(std::move(clip));
  }
  ReadParameters(j, *c, p);
  ReadStates(j, *c, inlineClips, p);
  // When "defaultState" is absent, the default set by AnimatorController stays.
  if (std::string def; ReadString(j, "defaultState", def, "", p)) {
    c->defaultState = c->FindState(def);
    if (c->defaultState < 0) p.Add("defaultState", "no state \"" + def + "\"");
  }
  ReadTransitions(j, *c, p);
  if (p.count() != before) return nullptr;
  c->Finish();
  return c;
}

// Reads the named animations and the mix durations between pairs of them. As with controllers, it
// returns null if any problem was added on the way.
std::shared_ptr<SkeletonData> ReadSkeletonData(const json& j, Problems& p) {
  if (!j.is_object()) {
    p.Add("", "expected an object");
    return nullptr;
  }
  const int before = p.count();
  CheckVersion(j, p);
  auto s = std::make_shared<SkeletonData>();
  ReadString(j, "name", s->name, "", p);
  if (ReadFloat(j, "defaultMix", s->defaultMix, "", p) && s->defaultMix < 0) {
    p.Add("defaultMix", "negative duration");
  }
  if (const json* list = ReadArray(j, "animations", "", p, true)) {
    std::set<std::string> names;
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string key = Index("animations", i);
      auto clip = ReadNamedClip((*list)[i], key, p);
      if (!clip) continue;
      // insert reports false in `second` when the name is already taken; the first clip with that
      // name is kept.
      if (!names.insert(clip->name).second) {
        p.Add(Sub(key, "name"), "animation \"" + clip->name + "\" defined twice");
        continue;
      }
      s->animations.push_back(std::move(clip));
    }
  }
  if (const json* list = ReadArray(j, "mixes", "", p)) {
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string key = Index("mixes", i);
      const json& e = (*list)[i];
      if (!e.is_object()) {
        p.Add(key, "expected an object");
        continue;
      }
      SkeletonMix m;
      bool ok = ReadString(e, "from", m.from, key, p, true);
      // ReadString stands before `&& ok` so that it runs even when "from" failed, and both missing
      // names are reported together.
      ok = ReadString(e, "to", m.to, key, p, true) && ok;
      ReadFloat(e, "duration", m.duration, key, p);
      if (ok) s->mixes.push_back(std::move(m));
    }
  }
  if (p.count() != before) return nullptr;
  return s;
}

}  // namespace tickle::animjson
