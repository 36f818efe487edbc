#include "write/TemporaryFiles.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <set>
#include <thread>

#include "write/AtomicFile.h"

namespace {
// Never destroyed: the signal thread may use them while the process exits.
std::mutex &Lock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

std::set<std::string> &Listed()
{
    static auto *names = new std::set<std::string>;
    return *names;
}

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> g_preferNamed{false};

void TakeInterrupts(sigset_t set)
{
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    Lock().lock(); // kept: no temporary file is made or renamed from now on
    for (const std::string &name : Listed())
        unlink(name.c_str());
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal); // ends the process as the signal would have
    _exit(128 + signal);
}
} // namespace

std::string CreateListedTemporary(const std::function<std::string()> &create)
{
    std::lock_guard<std::mutex> lock(Lock());
    std::string name = create();
    if (!name.empty())
        Listed().insert(name);
    return name;
}

int SettleListedTemporary(const std::string &name, const std::function<int()> &settle)
{
    std::lock_guard<std::mutex> lock(Lock());
    const int result = settle();
    Listed().erase(name);
    return result;
}

int UnderTemporaryLock(const std::function<int()> &work)
{
    std::lock_guard<std::mutex> lock(Lock());
    return work();
}

void RemoveTemporaryFilesOnSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    for (int signal : INTERRUPTS)
        sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, nullptr); // inherited by every thread started later
    std::thread(TakeInterrupts, set).detach();
}

void PreferNamedTemporaryFiles(bool prefer)
{
    g_preferNamed = prefer;
}

bool NamedTemporaryFilesPreferred()
{
    return g_preferNamed;
}
