/*
 * Keeps the page's event subscriptions as a map from listener id to event name. emit turns its
 * payload into JSON text on the calling thread and posts delivery to the main thread. There,
 * deliver sends the text to the sink once for each listener of that name.
 */
#include "core/bridge/events.h"

#include <vector>

namespace vantle {

std::uint64_t EventHub::listen(const std::string& event) {
  // Ids come from a counter that only grows, so an id that has been unlistened never comes back.
  std::uint64_t id = next_id_++;
  listeners_[id] = event;
  return id;
}

void EventHub::unlisten(std::uint64_t id) {
  listeners_.erase(id);
}

void EventHub::emit(const std::string& event, const nlohmann::json& payload) {
  emit_text(event, payload.dump());
}

void EventHub::emit(const std::string& event, const nlohmann::ordered_json& payload) {
  emit_text(event, payload.dump());
}

void EventHub::emit_text(const std::string& event, std::string payload_json) {
  // The lambda holds its own copies of the name and the text, so the caller's objects may be gone
  // by the time it runs.
  main_.post([this, event, text = std::move(payload_json)] { deliver(event, text); });
}

void EventHub::deliver(const std::string& event, const std::string& payload_json) {
  // With no sink attached, the event is lost; it is not queued.
  if (!sink_) return;
  // A listener may unsubscribe while we deliver; walk a copy of the ids.
  std::vector<std::uint64_t> ids;
  for (const auto& [id, name] : listeners_)
    if (name == event) ids.push_back(id);
  for (auto id : ids)
    if (listeners_.count(id)) sink_->deliver(id, event, payload_json);
}

}  // namespace vantle
