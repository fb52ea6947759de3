// A scripted JDWP client: starts the VM with the debug agent listening on a loopback port of the
// system's choice (suspend=y), attaches, and walks one session: handshake, the VM-start event,
// Version, IDSizes, AllThreads, ClassesBySignature, CapabilitiesNew, a breakpoint at compute's
// first line, Resume, the breakpoint event, the frame's local through StackFrame.GetValues,
// Resume and the VMDeath event. Every wait is bounded; the VM is killed when the client gives up.
// Usage: jdwp_client VM CLASSPATH. Prints the session; exit 0 when every step held.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 120000;  // long: a loaded machine runs the stress build slowly
pid_t vmPid = -1;
int failures = 0;

void check(bool ok, const std::string& what) {
  printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) failures++;
}

[[noreturn]] void giveUp(const std::string& why) {
  printf("FAIL %s\n", why.c_str());
  if (vmPid > 0) kill(vmPid, SIGKILL);
  exit(1);
}

bool readable(int fd, int ms) {
  pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

// Exactly n bytes, each wait bounded.
std::string readBytes(int fd, size_t n) {
  std::string out;
  while (out.size() < n) {
    if (!readable(fd, kWaitMs)) giveUp("no answer within the time-out");
    char buffer[4096];
    ssize_t got = read(fd, buffer, std::min(sizeof buffer, n - out.size()));
    if (got <= 0) giveUp("connection closed");
    out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

// ---- Packets ----------------------------------------------------------------------------------

struct Writer {
  std::string bytes;
  void u1(uint8_t v) { bytes += static_cast<char>(v); }
  void u4(uint32_t v) {
    for (int i = 3; i >= 0; i--) u1(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u8(uint64_t v) {
    for (int i = 7; i >= 0; i--) u1(static_cast<uint8_t>(v >> (8 * i)));
  }
  void str(const std::string& s) {
    u4(static_cast<uint32_t>(s.size()));
    bytes += s;
  }
};

struct Reader {
  std::string bytes;
  size_t at = 0;
  uint8_t u1() {
    if (at >= bytes.size()) giveUp("reply too short");
    return static_cast<uint8_t>(bytes[at++]);
  }
  uint32_t u4() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v = v << 8 | u1();
    return v;
  }
  uint64_t u8() {
    uint64_t v = static_cast<uint64_t>(u4()) << 32;
    return v | u4();
  }
  std::string str() {
    uint32_t n = u4();
    if (at + n > bytes.size()) giveUp("string past the reply");
    std::string s = bytes.substr(at, n);
    at += n;
    return s;
  }
};

struct Packet {
  uint32_t id;
  uint8_t flags;
  uint16_t errorCode;  // replies
  uint8_t set, command;
  Reader data;
};

int debugger = -1;
uint32_t nextId = 1;
std::vector<Packet> pendingEvents;

Packet readPacket() {
  Reader header{readBytes(debugger, 11)};
  uint32_t length = header.u4();
  Packet p;
  p.id = header.u4();
  p.flags = header.u1();
  uint8_t a = header.u1(), b = header.u1();
  p.errorCode = static_cast<uint16_t>(a << 8 | b);
  p.set = a;
  p.command = b;
  if (length < 11) giveUp("packet shorter than its header");
  p.data.bytes = readBytes(debugger, length - 11);
  return p;
}

// Sends a command and returns the data of its reply; events that come first are kept.
Reader command(uint8_t set, uint8_t cmd, const Writer& data, uint16_t* error = nullptr) {
  Writer w;
  uint32_t id = nextId++;
  w.u4(static_cast<uint32_t>(11 + data.bytes.size()));
  w.u4(id);
  w.u1(0);
  w.u1(set);
  w.u1(cmd);
  w.bytes += data.bytes;
  if (write(debugger, w.bytes.data(), w.bytes.size()) != static_cast<ssize_t>(w.bytes.size()))
    giveUp("send failed");
  for (;;) {
    Packet p = readPacket();
    if ((p.flags & 0x80) == 0) {
      pendingEvents.push_back(p);
      continue;
    }
    if (p.id != id) giveUp("reply to another command");
    if (error != nullptr) *error = p.errorCode;
    else if (p.errorCode != 0)
      giveUp("command " + std::to_string(set) + "." + std::to_string(cmd) + " answered error " +
             std::to_string(p.errorCode));
    return p.data;
  }
}

// The next composite event (64.100) of the given kind; earlier events of other kinds are
// skipped. Returns the event's data after its kind.
Reader nextEvent(uint8_t kind, uint8_t* suspendPolicy = nullptr) {
  for (;;) {
    Packet p;
    if (!pendingEvents.empty()) {
      p = pendingEvents.front();
      pendingEvents.erase(pendingEvents.begin());
    } else {
      p = readPacket();
    }
    if (p.flags & 0x80 || p.set != 64 || p.command != 100) continue;
    uint8_t policy = p.data.u1();
    uint32_t count = p.data.u4();
    for (uint32_t i = 0; i < count; i++) {
      uint8_t k = p.data.u1();
      printf("     event kind %u\n", k);
      if (k == kind) {
        if (suspendPolicy != nullptr) *suspendPolicy = policy;
        return p.data;
      }
      break;  // the rest of this composite is not needed
    }
  }
}

// ---- The VM -----------------------------------------------------------------------------------

// Starts the VM with its standard output on a pipe; returns the port its agent listens on.
int startVM(const char* vm, const char* classpath, int* output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) giveUp("pipe");
  vmPid = fork();
  if (vmPid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    execl(vm, vm, "-agentlib:jdwp=transport=dt_socket,server=y,suspend=y,address=127.0.0.1:0",
          "-cp", classpath, "JdwpTarget", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  *output = pipeFds[0];
  std::string line;
  const std::string lead = "Listening for transport dt_socket at address: ";
  while (line.find('\n') == std::string::npos) {
    if (!readable(*output, kWaitMs)) giveUp("the agent announced no address");
    char c;
    if (read(*output, &c, 1) != 1) giveUp("the VM ended before listening");
    line += c;
  }
  if (line.compare(0, lead.size(), lead) != 0) giveUp("unexpected first line: " + line);
  return atoi(line.c_str() + lead.size());
}

int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) giveUp("connect");
  return fd;
}

// The rest of the VM's output and its exit status, bounded.
int finishVM(int output, std::string* rest) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (readable(output, 100)) {
      char buffer[256];
      ssize_t n = read(output, buffer, sizeof buffer);
      if (n > 0) rest->append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    if (waitpid(vmPid, &status, WNOHANG) == vmPid) {
      vmPid = -1;
      char buffer[256];
      ssize_t n;
      while (readable(output, 0) && (n = read(output, buffer, sizeof buffer)) > 0)
        rest->append(buffer, static_cast<size_t>(n));
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kWaitMs))
      giveUp("the VM did not end");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: jdwp_client VM CLASSPATH\n");
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  int output = -1;
  int port = startVM(argv[1], argv[2], &output);
  debugger = connectTo(port);
  const std::string handshake = "JDWP-Handshake";
  if (write(debugger, handshake.data(), handshake.size()) != 14) giveUp("handshake send");
  check(readBytes(debugger, 14) == handshake, "handshake echoed");
  // The VM-start event comes once every thread is suspended; a Resume before it would be lost.
  uint8_t startPolicy = 0;
  nextEvent(90, &startPolicy);
  check(startPolicy == 2, "VM-start event, every thread suspended");

  Reader version = command(1, 1, Writer{});
  std::string description = version.str();
  uint32_t major = version.u4(), minor = version.u4();
  version.str();
  std::string vmName = version.str();
  check(major == 1 && minor == 8,
        "VirtualMachine.Version: JDWP " + std::to_string(major) + "." + std::to_string(minor));

  Reader sizes = command(1, 7, Writer{});
  bool eight = true;
  for (int i = 0; i < 5; i++) eight = eight && sizes.u4() == 8;
  check(eight, "VirtualMachine.IDSizes: every identifier is 8 bytes");

  Reader threads = command(1, 4, Writer{});
  uint32_t threadCount = threads.u4();
  check(threadCount >= 1, "VirtualMachine.AllThreads: at least the main thread");

  Writer signature;
  signature.str("LJdwpTarget;");
  Reader classes = command(1, 2, signature);
  check(classes.u4() == 1, "VirtualMachine.ClassesBySignature finds JdwpTarget once");
  classes.u1();
  uint64_t classId = classes.u8();

  // Which optional features the agent can offer on this VM, for the record.
  Reader capabilities = command(1, 17, Writer{});
  std::string flags;
  for (int i = 0; i < 32; i++) flags += capabilities.u1() ? '1' : '0';
  printf("     CapabilitiesNew %s\n", flags.c_str());

  // The constant pool in class-file form: its count and entries, compute's name among them.
  Writer ofType;
  ofType.u8(classId);
  uint16_t error = 0;
  Reader pool = command(2, 18, ofType, &error);
  uint32_t poolCount = error == 0 ? pool.u4() : 0;
  std::string poolBytes;
  for (uint32_t n = error == 0 ? pool.u4() : 0; n > 0; n--)
    poolBytes += static_cast<char>(pool.u1());
  check(error == 0 && poolCount > 1 && poolBytes.find("compute") != std::string::npos,
        "ReferenceType.ConstantPool: entries that name compute");

  // compute's method ID and the code index of line 8 (its first statement).
  Writer ofClass;
  ofClass.u8(classId);
  Reader methods = command(2, 5, ofClass);
  uint64_t computeId = 0;
  for (uint32_t n = methods.u4(); n > 0; n--) {
    uint64_t id = methods.u8();
    std::string name = methods.str();
    methods.str();
    methods.u4();
    if (name == "compute") computeId = id;
  }
  check(computeId != 0, "ReferenceType.Methods lists compute");
  Writer ofMethod;
  ofMethod.u8(classId);
  ofMethod.u8(computeId);
  Reader lines = command(6, 1, ofMethod);
  lines.u8();
  lines.u8();
  uint64_t index = UINT64_MAX;
  for (uint32_t n = lines.u4(); n > 0; n--) {
    uint64_t codeIndex = lines.u8();
    if (lines.u4() == 8 && index == UINT64_MAX) index = codeIndex;
  }
  check(index == 0, "Method.LineTable: line 8 starts at code index 0");

  Writer request;  // EventRequest.Set: breakpoint, suspend all, one LocationOnly modifier
  request.u1(2);
  request.u1(2);
  request.u4(1);
  request.u1(7);
  request.u1(1);
  request.u8(classId);
  request.u8(computeId);
  request.u8(index);
  uint32_t requestId = command(15, 1, request).u4();
  check(requestId != 0, "EventRequest.Set: breakpoint request " + std::to_string(requestId));

  command(1, 9, Writer{});  // VirtualMachine.Resume
  uint8_t policy = 0;
  Reader hit = nextEvent(2, &policy);
  check(hit.u4() == requestId && policy == 2, "the breakpoint event of the request, all suspended");
  uint64_t thread = hit.u8();
  hit.u1();
  hit.u8();
  check(hit.u8() == computeId && hit.u8() == index, "the event's location is compute, line 8");

  Writer frames;  // ThreadReference.Frames: the top frame
  frames.u8(thread);
  frames.u4(0);
  frames.u4(1);
  Reader top = command(11, 6, frames);
  check(top.u4() == 1, "ThreadReference.Frames: one frame");
  uint64_t frame = top.u8();
  Writer values;  // StackFrame.GetValues: slot 0, the argument x
  values.u8(thread);
  values.u8(frame);
  values.u4(1);
  values.u4(0);
  values.u1('I');
  Reader got = command(16, 1, values);
  got.u4();
  uint8_t tag = got.u1();
  uint32_t x = got.u4();
  check(tag == 'I' && x == 41, "StackFrame.GetValues: x = " + std::to_string(x));

  Writer clear;  // EventRequest.Clear, so the program runs to its end
  clear.u1(2);
  clear.u4(requestId);
  command(15, 2, clear);
  command(1, 9, Writer{});
  nextEvent(99);
  check(true, "VMDeath event");
  std::string rest;
  int code = finishVM(output, &rest);
  check(code == 0, "the VM ended with 0");
  check(rest.find("result 82 total 89") != std::string::npos, "the program ran to its end");
  printf("%s: %s, %u threads\n", description.substr(0, description.find('\n')).c_str(),
         vmName.c_str(), threadCount);
  return failures == 0 ? 0 : 1;
}
