#include <benchmark/benchmark.h>

#include "ipc/IPCClient.h"
#include "ipc/IPCServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::IPC;

// One request and its reply over the console's socket transport, the path a
// console command takes apart from the command itself. Reports the 99th
// percentile of the round trips as "p99_ms".
void BM_SocketRequestRoundTrip(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavorin-bench-XXXXXX").string();
    const std::string root = ::mkdtemp(pattern.data());
    ::setenv("TAVORIN_ROOT", root.c_str(), 1);
    std::vector<double> trips;
    {
        IPCServer server("Bench.console", 1);
        server.RunServer(
            [](const std::shared_ptr<IMessageServer::Session>& session, const std::string& text,
               bool expectsReply)
            {
                if (expectsReply)
                    session->Reply("\"Cutoff\" -> " + text);
            });
        // A server that cannot listen (a socket path too long for the
        // address, a folder it may not use) ends the run with its reason
        // rather than holding it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server.IsListening() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!server.IsListening())
        {
            server.Stop();
            std::filesystem::remove_all(root);
            ::unsetenv("TAVORIN_ROOT");
            state.SkipWithError("the console server does not listen");
            return;
        }
        IPCClient client("bench", "Bench.console", 1, {}, 2000, false, true);
        std::string reply;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            client.SendRequest("set Cutoff 0.5n", false);
            client.WaitReply(reply);
            trips.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            benchmark::DoNotOptimize(reply);
        }
    }
    std::sort(trips.begin(), trips.end());
    if (!trips.empty())
        state.counters["p99_ms"] = trips[std::min(trips.size() - 1, trips.size() * 99 / 100)];
    std::filesystem::remove_all(root);
    ::unsetenv("TAVORIN_ROOT");
}
BENCHMARK(BM_SocketRequestRoundTrip)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
