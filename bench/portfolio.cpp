// One client's portfolio recalculated: 100, 1,000 and 10,000 security holdings
// (ten per underlying asset, one asset in five in USD, the others in RUR, each
// holding with pending orders in two settlement registers) and one money
// holding per currency, under a template that gives USD its rates. Printed:
// the time of one Calculate per holding at each size, and the ratio of that
// time at 10,000 to the one at 100 (goal: at most 1.5, the calculation grows in
// step with the holdings). Beside it, the maximum buy and sell search of 20
// securities of a 100-holding portfolio, beside the data refresh period it must
// fit in so that the command does not hold up the next refresh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Ratios.h"
#include "dispatcher/ConnectParameters.h"
#include "risk/PortfolioFixtures.h"

using namespace qxa;
using namespace portfoliotest;

namespace {

constexpr uint16_t kFirstSecid = 100;
constexpr int kSecuritiesPerAsset = 10;

struct Portfolio {
    FakeMarket market;
    CRiskTemplate risk;
    CPortfolioCalc calc;
};

void Load(Portfolio& p, int holdings) {
    p.market.rates = {{kRur, 1.0}, {kUsd, 90.0}};
    p.risk.m_currencies["USD"].m_coefficients = Coefficients({0.2, 0.3, 0.1, 0.15, 0.01, 0.02, 0.005, 0.01, 1});
    const CClient client = Client(1, 1);
    p.market.clients[1] = client;
    const CRiskCoefficients c = Coefficients({0.25, 0.5, 0.125, 0.25, 0.1, 0.2, 0.05, 0.1, 0.8});
    const auto currencyOf = [](int i) { return (i / kSecuritiesPerAsset) % 5 == 4 ? kUsd : kRur; };  // 1 asset in 5
    // The cache's securities exist before a calculation; its loader then
    // files one client's holdings one after the other.
    for (int i = 0; i < holdings; ++i) {
        const auto secid = static_cast<uint16_t>(kFirstSecid + i);
        p.market.securities[secid] = Security(secid, 1, 10000 + i, 9900 + i, 10, 1.0, currencyOf(i));
    }
    for (int i = 0; i < holdings; ++i) {
        const auto secid = static_cast<uint16_t>(kFirstSecid + i);
        CAsset a;
        const int64_t balance = (i % 3 == 0 ? -1 : 1) * (10 + i % 50);
        a.SetFigures(1, Figures(balance, 5, 0, balance, 3, 2));
        a.SetFigures(2, Figures(0, 0, 0, 0, 4, 1));
        a.averagePrice = 99.0;
        AddSecurityHolding(p.calc, p.market, p.market.securities.at(secid), client, currencyOf(i),
                           1 + uint32_t(i / kSecuritiesPerAsset), a, c);
    }
    AddMoneyHolding(p.calc, p.market, client, kRur, AssetWith(0, Figures(100000000, 0, 0, 100000000)));
    AddMoneyHolding(p.calc, p.market, client, kUsd, AssetWith(0, Figures(1000000, 0, 0, 1000000)));
}

void BM_Recalculate(benchmark::State& state) {
    Portfolio p;
    Load(p, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        p.calc.Calculate(&p.risk);
        benchmark::DoNotOptimize(p.calc.Cover);
    }
    state.counters["holdings"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Recalculate)->Arg(100)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// get_max_buy_sell_tplus of 20 securities: each a doubling and bisection of
// copied, recalculated calculators.
void BM_MaxBuySell20(benchmark::State& state) {
    Portfolio p;
    Load(p, 100);
    for (uint16_t i = 0; i < 20; ++i) p.calc.SecurityFilter.push_back(static_cast<uint16_t>(kFirstSecid + 5 * i));
    for (auto _ : state) {
        p.calc.CalcMaxBuySell(p.market, &p.risk, 1, false, true);
        benchmark::DoNotOptimize(p.calc.Positions.begin()->second.MaxBuy);
    }
}
BENCHMARK(BM_MaxBuySell20)->UseRealTime()->Unit(benchmark::kMillisecond);

std::optional<double> PerHolding(const benchratio::Reporter& reporter, int holdings) {
    const auto t = reporter.Get("BM_Recalculate/" + std::to_string(holdings) + "/real_time");
    if (!t) return std::nullopt;
    return *t / holdings;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchratio::Reporter reporter(benchratio::Figure::RealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nPer holding, medians of the same run:\n");
    for (int n : {100, 1000, 10000}) {
        const auto t = PerHolding(reporter, n);
        if (t) {
            std::printf("%-40s %.3f us\n", ("one Calculate of " + std::to_string(n) + " holdings").c_str(), *t);
        } else {
            std::printf("%-40s not measured\n", ("one Calculate of " + std::to_string(n) + " holdings").c_str());
        }
    }
    benchratio::PrintRatio("time per holding at 10,000 over 100", "10,000/100 (per holding)",
                           benchratio::Ratio(PerHolding(reporter, 10000), PerHolding(reporter, 100)), false, 1.5,
                           "not measured");
    if (const auto t = reporter.Get("BM_MaxBuySell20/real_time")) {
        // The fastest refresh period, which is also what a connect without rqdelay sets.
        const double refresh = qxa::CConnectOptions::kMinRefreshPeriod;
        std::printf("%-40s %.1f ms beside the fastest refresh period, %.0f ms (%s)\n",
                    "max buy and sell of 20 of 100 holdings", *t, refresh, *t <= refresh ? "within it" : "beyond it");
    }
    benchmark::Shutdown();
    return 0;
}
