/*
 * Connects clients and services inside one process. Each connection is a Link with its own session
 * number and inbox, and the Router finds that inbox again when a service answers. A message sent
 * on a Link runs the service's OnMessage on the caller's thread, and the answer waits in the inbox
 * until Receive takes it. The hub, the Router and each Link have their own mutex, and none of them
 * is held while OnOpen, OnMessage or OnClose runs.
 */
#include "hosted/service/LocalServiceHub.h"

#include <deque>

#include "engine/core/Log.h"

namespace hosted {

class LocalServiceHub::Link final : public ServiceLink {
 public:
  Link(std::shared_ptr<JsonService> service, SessionId session)
      : service_(std::move(service)), session_(session) {}
  ~Link() override { Close(); }

  bool Send(Message message) override {
    std::shared_ptr<JsonService> service;
    {
      // Only the pointer is copied under the lock. The service may answer from inside OnMessage,
      // and Deliver takes this same mutex, so holding it across the call would deadlock.
      std::lock_guard lock(mutex_);
      if (!open_) return false;
      service = service_;
    }
    service->OnMessage(session_, message);
    return true;
  }

  std::vector<Message> Receive() override {
    std::lock_guard lock(mutex_);
    std::vector<Message> out(std::make_move_iterator(inbox_.begin()),
                             std::make_move_iterator(inbox_.end()));
    inbox_.clear();
    return out;
  }

  bool IsOpen() const override {
    std::lock_guard lock(mutex_);
    return open_;
  }

  void Close() override {
    std::shared_ptr<JsonService> service;
    {
      std::lock_guard lock(mutex_);
      if (!open_) return;
      // Clearing the flag under the lock lets one caller through, so OnClose runs once even when
      // Close is followed by the destructor.
      open_ = false;
      service = std::move(service_);
    }
    service->OnClose(session_);
  }

  void Deliver(Message message) {
    std::lock_guard lock(mutex_);
    // After Close new messages are dropped, but those already queued can still be received.
    if (open_) inbox_.push_back(std::move(message));
  }

  SessionId Session() const { return session_; }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<JsonService> service_;
  SessionId session_;
  bool open_ = true;
  std::deque<Message> inbox_;
};

// Routes what services send to the queue of the addressed session.
class LocalServiceHub::Router final : public Outbox {
 public:
  void Send(SessionId session, Message message) override {
    std::shared_ptr<Link> link;
    {
      std::lock_guard lock(mutex_);
      auto it = links_.find(session);
      if (it == links_.end()) return;
      link = it->second.lock();
    }
    if (link) link->Deliver(std::move(message));
  }
  void Add(SessionId session, const std::shared_ptr<Link>& link) {
    std::lock_guard lock(mutex_);
    links_[session] = link;
  }
  std::vector<std::shared_ptr<Link>> All() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Link>> out;
    // Entries hold weak references, so a Link its client has released is found expired here and
    // removed during the walk.
    for (auto it = links_.begin(); it != links_.end();) {
      if (auto link = it->second.lock()) {
        out.push_back(std::move(link));
        ++it;
      } else {
        it = links_.erase(it);
      }
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::map<SessionId, std::weak_ptr<Link>> links_;
};

std::shared_ptr<LocalServiceHub> LocalServiceHub::Create() {
  std::shared_ptr<LocalServiceHub> hub(new LocalServiceHub());
  hub->router_ = std::make_shared<Router>();
  return hub;
}

void LocalServiceHub::Register(std::shared_ptr<JsonService> service) {
  service->SetOutbox(router_);
  std::lock_guard lock(mutex_);
  // A second service of the same name replaces the first for later connections; open links keep
  // the one they hold.
  services_[std::string(service->Name())] = std::move(service);
}

std::shared_ptr<ServiceLink> LocalServiceHub::Connect(std::string_view serviceName) {
  std::shared_ptr<JsonService> service;
  SessionId session = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = services_.find(serviceName);
    if (it == services_.end()) {
      engine::Log::Errorf("[LocalServiceHub] no service named {}", serviceName);
      return nullptr;
    }
    service = it->second;
    session = nextSession_++;
  }
  auto link = std::make_shared<Link>(service, session);
  // The session must be routable before OnOpen, or anything the service sends from there would be
  // lost.
  router_->Add(session, link);
  service->OnOpen(session);
  return link;
}

void LocalServiceHub::DropAll() {
  // All returns strong references and has released the Router's lock by now, so a service may send
  // from OnClose.
  for (auto& link : router_->All()) link->Close();
}

size_t LocalServiceHub::OpenSessions() const {
  size_t open = 0;
  for (auto& link : router_->All())
    if (link->IsOpen()) ++open;
  return open;
}

}  // namespace hosted
