// A soak of a running service host (arena-services) over TCP: good clients in rooms of two
// exchanging events at a steady rate, while a flood goes to room members that never read and
// slow connections trickle frames they never finish. Reports the delivery time of the good
// clients' events (p50, p99, max), what was lost, and the server's CPU use and peak memory.
//
//   bench_ServiceSoak --address 127.0.0.1:PORT [--server-pid PID] [--rooms 500]
//                     [--events-per-room 20] [--seconds 60] [--slow 500] [--stuck 10]
//                     [--threads 4]
//
// --stuck 0 runs no flood, --slow 0 no slow connections.
//
// Its own main: a soak of a minute is no microbenchmark (bench/soak.sh runs it beside a server).
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "hosted/net/Frame.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/net/TcpTransport.h"
#include "hosted/realtime/RoomProtocol.h"

namespace {

namespace proto = hosted::realtime::protocol;
using hosted::net::Frame;
using hosted::net::FrameDecoder;
using Steady = std::chrono::steady_clock;

// Puts a room server under steady, timed traffic while two kinds of bad connection load it, then
// prints how the timed traffic fared. main spreads the good clients over event loops with one
// thread each; a client writes the clock into each event it raises, and its room partner works out
// the delay on arrival. Flood and Slow use blocking sockets on threads of their own. All share one
// Totals, whose measuring flag opens the counted window and whose stopping flag ends the run. The
// loop threads must be joined before the samples are merged.
constexpr std::uint8_t kStampCode = 7;

// Sender and receiver live in this one process and read the same steady clock, so a stamp can be
// subtracted directly and a change of the wall clock does not matter.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch())
      .count();
}

std::vector<std::uint8_t> RoomFrame(std::uint16_t type, std::vector<std::uint8_t> payload) {
  return hosted::net::EncodeFrame(Frame{hosted::net::kRealtimeServiceId, type, std::move(payload)});
}

std::vector<std::uint8_t> HelloFrame(const std::string& userId) {
  proto::Hello hello;
  hello.appId = "soak";
  hello.gameVersion = "1";
  hello.region = "eu";
  hello.nickName = "p" + userId;
  hello.userId = userId;
  return RoomFrame(proto::kHello, proto::Encode(hello));
}

// By default 500 rooms of two make 1000 good clients, and 20 events a second per room make 10,000
// a second in all, each meant for one receiver.
struct Settings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 7777;
  int serverPid = 0;
  int rooms = 500;
  int eventsPerRoom = 20;
  int seconds = 60;
  int slow = 500;
  int stuck = 10;
  int threads = 4;
  int warmupSeconds = 5;
};

// Atomic because the loop threads, the two load threads and main use these at once. sent and
// received grow only while measuring is set; the other counters also run outside that window.
struct Totals {
  std::atomic<std::int64_t> sent{0};
  std::atomic<std::int64_t> received{0};
  std::atomic<std::int64_t> lost{0};  // good connections that ended
  std::atomic<std::int64_t> stuckCut{0};
  std::atomic<std::int64_t> slowCut{0};
  std::atomic<std::int64_t> floodBytes{0};
  std::atomic<bool> measuring{false};
  std::atomic<bool> stopping{false};
};

// One good client: says hello, creates or joins its room, then raises its share of the room's
// events and times the ones the other member raised.
class GoodClient : public std::enable_shared_from_this<GoodClient> {
 public:
  GoodClient(asio::io_context& io, const Settings& s, Totals& totals, int room, bool creator,
             std::vector<std::int32_t>& samples)
      : socket_(io),
        timer_(io),
        settings_(s),
        totals_(totals),
        room_(room),
        creator_(creator),
        samples_(samples) {}

  // Connects synchronously, before main starts the loop threads, so a refused connection counts as
  // lost at once. The hello starts the exchange, and OnFrame takes the later steps as the server
  // answers.
  void Start(std::chrono::milliseconds offset) {
    auto self = shared_from_this();
    asio::error_code ec;
    socket_.connect({asio::ip::make_address(settings_.host), settings_.port}, ec);
    if (ec) {
      ++totals_.lost;
      return;
    }
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    Write(HelloFrame(std::to_string(room_ * 2 + (creator_ ? 0 : 1))));
    offset_ = offset;
    Read();
  }
  bool Ready() const { return joined_; }

 private:
  std::string RoomName() const { return "SoakRoom" + std::to_string(room_); }

  // Keeps one async_write going at a time, as overlapping ones could mix their bytes. asio does
  // not copy the buffer, so inFlight_ stays untouched until the handler runs; frames that come
  // meanwhile gather in pending_ and go out together when the handler calls this with nothing to
  // add.
  void Write(std::vector<std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (writing_) return;
    writing_ = true;
    inFlight_.swap(pending_);
    pending_.clear();
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(inFlight_), [self](asio::error_code ec, std::size_t) {
      self->writing_ = false;
      self->inFlight_.clear();
      if (ec) return;
      if (!self->pending_.empty()) self->Write({});
    });
  }

  // The handler holds self, so the client lives while a read is outstanding. One read may bring
  // several frames or part of one; the decoder keeps the remainder for the next Feed.
  void Read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(buffer_), [self](asio::error_code ec, std::size_t n) {
      if (ec) {
        if (!self->totals_.stopping) ++self->totals_.lost;
        return;
      }
      self->decoder_.Feed(std::span(self->buffer_.data(), n));
      Frame f;
      while (self->decoder_.Next(f) == FrameDecoder::Result::Frame) self->OnFrame(f);
      self->Read();
    });
  }

  void OnFrame(const Frame& f) {
    if (f.service != hosted::net::kRealtimeServiceId) return;
    switch (f.type) {
      case proto::kWelcome:
        if (creator_) {
          proto::CreateRoom create;
          create.name = RoomName();
          create.options.maxPlayers = 2;
          Write(RoomFrame(proto::kCreateRoom, proto::Encode(create)));
        } else {
          // The welcome may come before the partner's room exists. The join then fails, and the
          // kOperationFailed case tries again after 100 ms.
          TryJoin();
        }
        break;
      case proto::kOperationFailed:  // the room is not there yet
        if (!creator_) {
          timer_.expires_after(std::chrono::milliseconds(100));
          timer_.async_wait([self = shared_from_this()](asio::error_code ec) {
            if (!ec) self->TryJoin();
          });
        }
        break;
      case proto::kJoined:
        joined_ = true;
        // From here the timer serves Tick. Setting the expiry also cancels a join retry still
        // waiting, whose handler then gets an error and does nothing.
        timer_.expires_after(offset_);
        Tick();
        break;
      case proto::kEvent: {
        proto::Event e;
        if (!proto::Decode(f.payload, e) || e.code != kStampCode || e.content.size() != 8) break;
        std::int64_t stamp = 0;
        std::memcpy(&stamp, e.content.data(), 8);
        if (totals_.measuring) {
          ++totals_.received;
          // Stored in microseconds: 1,500,000 ns becomes 1500, and an int32 has room for about 35
          // minutes. Clients sharing this vector run on the same loop thread, so it needs no lock.
          samples_.push_back(static_cast<std::int32_t>((NowNs() - stamp) / 1000));
        }
        break;
      }
      default:
        break;
    }
  }

  void TryJoin() { Write(RoomFrame(proto::kJoinRoom, proto::Encode(proto::JoinRoom{RoomName()}))); }

  // Each member raises half of its room's events.
  void Tick() {
    auto self = shared_from_this();
    timer_.async_wait([self](asio::error_code ec) {
      if (ec || self->totals_.stopping) return;
      // At 20 events per room this is 2,000,000 / 20 = 100,000 microseconds, so each of the two
      // members raises one every 100 ms.
      const auto period = std::chrono::microseconds(2'000'000 / self->settings_.eventsPerRoom);
      // Counted from the last due time instead of from now, so a late handler does not lower the
      // rate; overdue events follow at once.
      self->timer_.expires_at(self->timer_.expiry() + period);
      proto::RaiseEvent raise;
      raise.code = kStampCode;
      raise.receivers = hosted::realtime::ReceiverGroup::Others;
      const std::int64_t now = NowNs();
      raise.content.resize(8);
      std::memcpy(raise.content.data(), &now, 8);
      self->Write(RoomFrame(proto::kRaiseEvent, proto::Encode(raise)));
      if (self->totals_.measuring) ++self->totals_.sent;
      self->Tick();
    });
  }

  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  const Settings& settings_;
  Totals& totals_;
  int room_;
  bool creator_;
  std::vector<std::int32_t>& samples_;
  std::chrono::milliseconds offset_{0};
  FrameDecoder decoder_;
  std::array<std::uint8_t, 16384> buffer_{};
  std::vector<std::uint8_t> pending_, inFlight_;
  bool writing_ = false;
  bool joined_ = false;
};

// A plain blocking socket for the hostile side.
int Dial(const Settings& s, int receiveBuffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Set before connect because TCP agrees on its window scale in the handshake. A small buffer
  // fills quickly, which leaves unread data waiting on the server's side.
  if (receiveBuffer > 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(s.port);
  inet_pton(AF_INET, s.host.c_str(), &a.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL makes a
// closed peer an error return, where SIGPIPE would by default end the whole process.
bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether the server has ended a connection this side has not read (it sent its FIN).
bool EndedByServer(int fd) {
  // A recv would have to consume the unread data before it reached the end of the stream. The
  // kernel's state shows the FIN without reading. A failed query counts as ended.
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return true;
  return info.tcpi_state != TCP_ESTABLISHED;
}

// The flood: one member raises big events to a room whose other members never read. Members
// the server cuts join again, so the flood lasts the whole soak.
void Flood(const Settings& s, Totals& totals) {
  const int flooder = Dial(s);
  if (flooder < 0) return;
  SendAll(flooder, HelloFrame("flooder"));
  proto::CreateRoom create;
  create.name = "SoakFlood";
  SendAll(flooder, RoomFrame(proto::kCreateRoom, proto::Encode(create)));
  std::thread drain([flooder, &totals] {  // the flooder itself reads what it gets
    std::vector<char> sink(65536);
    while (!totals.stopping && ::recv(flooder, sink.data(), sink.size(), 0) > 0) {
    }
  });
  std::vector<int> stuck(static_cast<std::size_t>(s.stuck), -1);
  proto::RaiseEvent raise;
  raise.code = 9;
  raise.receivers = hosted::realtime::ReceiverGroup::Others;
  raise.content.assign(50000, 0x5a);
  // Encoded once and sent repeatedly. With ten stuck members seated, each 50,000 bytes of content
  // ask the server to pass on 500,000.
  const auto event = RoomFrame(proto::kRaiseEvent, proto::Encode(raise));
  auto lastCheck = Steady::now();
  while (!totals.stopping) {
    if (Steady::now() - lastCheck > std::chrono::milliseconds(500)) {
      lastCheck = Steady::now();
      for (std::size_t i = 0; i < stuck.size(); ++i) {
        // Live members are left alone. An empty slot is dialled, an ended one is closed, counted
        // and dialled again; if the dial fails, the slot stays at -1 until the next check.
        if (stuck[i] >= 0 && !EndedByServer(stuck[i])) continue;
        if (stuck[i] >= 0) {
          ::close(stuck[i]);
          ++totals.stuckCut;
        }
        stuck[i] = Dial(s, 4096);
        if (stuck[i] < 0) continue;
        SendAll(stuck[i], HelloFrame("stuck" + std::to_string(i)));
        SendAll(stuck[i], RoomFrame(proto::kJoinRoom, proto::Encode(proto::JoinRoom{"SoakFlood"})));
      }
    }
    // The blocking send ties the flood to the pace at which the server reads. A failed send ends
    // the flood for the rest of the run.
    if (!SendAll(flooder, event)) break;
    totals.floodBytes += static_cast<std::int64_t>(event.size());
  }
  ::shutdown(flooder, SHUT_RDWR);
  // The shutdown makes a blocked recv return, so the thread can end. Closing comes after the join,
  // or the descriptor's number could be reused while drain still reads from it.
  drain.join();
  ::close(flooder);
  for (int fd : stuck)
    if (fd >= 0) ::close(fd);
}

// Slow connections: each sends one byte of a frame it never finishes every two seconds; the
// server's frame deadline ends them, and they come back.
void Slow(const Settings& s, Totals& totals) {
  // At one byte every two seconds, 30,000 bytes would take over 16 hours.
  const auto big = RoomFrame(proto::kHello, std::vector<std::uint8_t>(30000, 1));
  struct Slowpoke {
    int fd = -1;
    std::size_t at = 0;
  };
  std::vector<Slowpoke> all(static_cast<std::size_t>(s.slow));
  while (!totals.stopping) {
    const auto round = Steady::now();
    for (auto& p : all) {
      if (p.fd >= 0 && EndedByServer(p.fd)) {
        ::close(p.fd);
        p.fd = -1;
        ++totals.slowCut;
      }
      if (p.fd < 0) {
        p.fd = Dial(s);
        p.at = 0;
        if (p.fd < 0) continue;
      }
      // MSG_DONTWAIT keeps one full connection from holding up the others. The position moves only
      // when the byte was taken.
      if (::send(p.fd, big.data() + p.at, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++p.at;
    }
    // The two seconds run from the start of the round, dialling included; the short sleeps let
    // stopping be noticed soon.
    while (!totals.stopping && Steady::now() - round < std::chrono::seconds(2))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (auto& p : all)
    if (p.fd >= 0) ::close(p.fd);
}

struct ProcessUse {
  double cpuSeconds = 0;
  long peakKb = 0;
  long rssKb = 0;
};

ProcessUse ReadProcess(int pid) {
  ProcessUse use;
  if (pid <= 0) return use;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself contain spaces or ')', so fields are
  // counted from the last one. Skipping 11 from the state leads to the user and system times, in
  // clock ticks.
  const auto close = text.rfind(')');
  if (close != std::string::npos) {
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    use.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) use.peakKb = std::stol(line.substr(6));
    if (line.rfind("VmRSS:", 0) == 0) use.rssKb = std::stol(line.substr(6));
  }
  return use;
}

double Percentile(const std::vector<std::int32_t>& sorted, double q) {
  if (sorted.empty()) return 0;
  // The index is rounded down: four samples at 0.5 give 1.5, so index 1. A q of 1.0 picks the
  // maximum.
  const auto i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1));
  return static_cast<double>(sorted[i]) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  base::Log::SetEnabled(false);
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--address") {
      const auto hp = hosted::net::ParseHostPort(value);
      if (!hp) {
        std::fprintf(stderr, "--address wants ADDR:PORT\n");
        return 2;
      }
      s.host = hp->host;
      s.port = hp->port;
    } else if (key == "--server-pid") {
      s.serverPid = std::stoi(value);
    } else if (key == "--rooms") {
      s.rooms = std::stoi(value);
    } else if (key == "--events-per-room") {
      // At least 1, since the tick period and the start offsets divide by it.
      s.eventsPerRoom = std::max(1, std::stoi(value));
    } else if (key == "--seconds") {
      s.seconds = std::stoi(value);
    } else if (key == "--slow") {
      s.slow = std::stoi(value);
    } else if (key == "--stuck") {
      s.stuck = std::stoi(value);
    } else if (key == "--threads") {
      s.threads = std::max(1, std::stoi(value));
    } else {
      std::fprintf(stderr, "unknown option %s\n", key.c_str());
      return 2;
    }
  }

  Totals totals;
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<std::vector<std::int32_t>> samples(static_cast<std::size_t>(s.threads));
  std::vector<std::shared_ptr<GoodClient>> clients;
  for (int t = 0; t < s.threads; ++t) loops.push_back(std::make_unique<asio::io_context>());
  for (int room = 0; room < s.rooms; ++room) {
    const auto t = static_cast<std::size_t>(room % s.threads);
    // Spreads the rooms over one member's period. At 20 events the modulus is 1000 / 20 * 2 + 1 =
    // 101, so room 3 waits 111 % 101 = 10 ms. The + 1 keeps the modulus above 0 at rates over
    // 1000.
    const auto offset = std::chrono::milliseconds((room * 37) % (1000 / s.eventsPerRoom * 2 + 1));
    for (bool creator : {true, false}) {
      auto c = std::make_shared<GoodClient>(*loops[t], s, totals, room, creator, samples[t]);
      c->Start(offset);
      clients.push_back(c);
    }
  }
  std::vector<std::thread> threads;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  for (auto& loop : loops) {
    // Keeps run() from returning when a loop has nothing pending, as with more threads than rooms.
    work.push_back(asio::make_work_guard(*loop));
    threads.emplace_back([&loop] { loop->run(); });
  }
  const auto seatedBy = Steady::now() + std::chrono::seconds(30);
  while (Steady::now() < seatedBy &&
         !std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->Ready(); }))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto seated =
      std::count_if(clients.begin(), clients.end(), [](const auto& c) { return c->Ready(); });
  std::printf("seated %ld of %zu good clients in %d rooms\n", static_cast<long>(seated),
              clients.size(), s.rooms);

  // --stuck 0 --slow 0: the good clients alone.
  std::thread flood([&] {
    if (s.stuck > 0) Flood(s, totals);
  });
  std::thread slow([&] {
    if (s.slow > 0) Slow(s, totals);
  });
  std::this_thread::sleep_for(std::chrono::seconds(s.warmupSeconds));
  const ProcessUse before = ReadProcess(s.serverPid);
  totals.measuring = true;
  const auto start = Steady::now();
  // Sampled during the window, whereas VmHWM gives the peak of the server's whole life.
  long maxRss = before.rssKb;
  while (Steady::now() - start < std::chrono::seconds(s.seconds)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    maxRss = std::max(maxRss, ReadProcess(s.serverPid).rssKb);
  }
  totals.measuring = false;
  const double elapsed = std::chrono::duration<double>(Steady::now() - start).count();
  const ProcessUse after = ReadProcess(s.serverPid);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // late deliveries are not counted
  // Set before the loops stop, so that connections ending from here on are not counted as lost.
  totals.stopping = true;
  flood.join();
  slow.join();
  for (auto& w : work) w.reset();
  // stop() makes run() return although reads and timers are pending. After the joins nothing
  // writes the samples any more, so they can be merged without a lock.
  for (auto& loop : loops) loop->stop();
  for (auto& t : threads) t.join();

  std::vector<std::int32_t> all;
  for (auto& part : samples) all.insert(all.end(), part.begin(), part.end());
  std::sort(all.begin(), all.end());
  std::printf("good events: %lld sent, %lld delivered while measuring (%.0f/s)\n",
              static_cast<long long>(totals.sent.load()),
              static_cast<long long>(totals.received.load()),
              static_cast<double>(totals.received.load()) / elapsed);
  std::printf("delivery time: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", Percentile(all, 0.5),
              Percentile(all, 0.99), Percentile(all, 1.0));
  std::printf("good connections lost: %lld\n", static_cast<long long>(totals.lost.load()));
  std::printf("flood: %.1f MB sent, %lld non-reading members cut; slow connections cut: %lld\n",
              static_cast<double>(totals.floodBytes.load()) / 1e6,
              static_cast<long long>(totals.stuckCut.load()),
              static_cast<long long>(totals.slowCut.load()));
  // CPU time is summed over the server's threads, so the figure can pass 100: 30 CPU seconds in 10
  // seconds print as 300 %.
  if (s.serverPid > 0) {
    std::printf("server: %.0f %% of a core, resident %ld MB at most during the soak, peak %ld MB\n",
                100.0 * (after.cpuSeconds - before.cpuSeconds) / elapsed, maxRss / 1024,
                after.peakKb / 1024);
  }
  // Only lost connections decide between 0 and 1; the delivery times are printed but not judged.
  return totals.lost.load() == 0 ? 0 : 1;
}
