// Host events: the page subscribes to an event name and receives every event
// of that name the host emits, until it unsubscribes.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "core/services/services.h"

namespace vantle {

// Where events are delivered (the web view). Called on the main thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void deliver(std::uint64_t listener_id, const std::string& event, const std::string& payload_json) = 0;
};

class EventHub {
 public:
  explicit EventHub(MainThread& main) : main_(main) {}

  // The sink may be attached after the hub is created; events emitted while
  // no sink is attached are dropped. Main thread.
  void attach(EventSink* sink) { sink_ = sink; }

  // Main thread. Listener ids start at 1 and are never reused.
  std::uint64_t listen(const std::string& event);
  // Main thread. Unknown ids are ignored.
  void unlisten(std::uint64_t id);

  // Any thread: the delivery happens later on the main thread.
  void emit(const std::string& event, const nlohmann::json& payload);
  // The same, for payloads whose keys must keep their order.
  void emit(const std::string& event, const nlohmann::ordered_json& payload);

 private:
  void emit_text(const std::string& event, std::string payload_json);
  void deliver(const std::string& event, const std::string& payload_json);

  MainThread& main_;
  EventSink* sink_ = nullptr;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::string> listeners_;
};

}  // namespace vantle
