// EventDispacher<Args...>: the game's bus of named events, one table per argument list.
// `EventDispacher<>` carries events without argument, `EventDispacher<CollectItem*>` the ones with
// the collected item. Listeners add a Callback on their first frame and remove the same one when
// destroyed. Every dispatch is written to the trace as an "event" record.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/trace.h"
#include "game/core/callback.h"

namespace tickle {

/// The event names of the game.
struct EventName {
  static constexpr const char* CharactorStartMove = "OnStartMove";
  static constexpr const char* CharactorStopMove = "OnStopMove";
  static constexpr const char* OnSwap = "OnSwap";
  static constexpr const char* OnItemCollected = "OnItemCollected";
  static constexpr const char* OnTrapDied = "OnTrapDied";
};

template <class... Args>
class EventDispacher {
 public:
  /// Appends `handler` to the list of `eventType`; adding an equal handler twice runs it twice.
  static void AddListener(const std::string& eventType, const Callback<Args...>& handler) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    t.entries[eventType] += handler;
  }

  /// Takes the last occurrence of an equal handler out; the entry goes once its list is empty.
  static void RemoveListener(const std::string& eventType, const Callback<Args...>& handler) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(eventType);
    if (it == t.entries.end()) return;
    it->second -= handler;
    if (it->second.empty()) t.entries.erase(it);
  }

  /// Calls every handler of `eventType` in order of registration, before returning. The list
  /// called is the one stored when the dispatch began.
  static void Dispatch(const std::string& eventType, Args... args) {
    Trace::Emit("event", {{"name", eventType}});
    Callback<Args...> handlers;
    {
      // The copy is taken under the lock so a listener added from another thread can never
      // tear the table; the handlers run without it (they may add or remove listeners).
      Table& t = GetTable();
      std::lock_guard lock(t.mutex);
      auto it = t.entries.find(eventType);
      if (it == t.entries.end() || it->second.empty()) return;
      handlers = it->second;
    }
    handlers(args...);
  }

  /// Number of names with listeners (tests check that levels leave nothing behind).
  static size_t EntryCount() {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    return t.entries.size();
  }

 private:
  struct Table {
    std::mutex mutex;
    std::unordered_map<std::string, Callback<Args...>> entries;
  };
  static Table& GetTable() {
    static Table table;
    return table;
  }
};

}  // namespace tickle
