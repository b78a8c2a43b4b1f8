/*
 * Tests how memory and processor load become pies, gauges and labels. The first tests call the
 * pure helpers for slices, sections and gauge layout with fixed numbers. The later ones run a
 * TLoadDisplay on fake monitors handed over by pointer, so changing a fake's field changes what
 * the next refresh reads. The look decides whether memory appears as pie or gauge, and
 * InitCoreCounters has to create the core gauges before ShowCoreLoads can fill them.
 */
#include <gtest/gtest.h>

#include <map>

#include "ui/load/LoadDisplay.h"

namespace quillon::ui {
namespace {

// Keys the slices by label so that their order does not matter in a comparison; tests that care
// about order index the vector. The sum is taken from the slices themselves, so a repeated label
// would still count.
std::map<std::string, double> Slices(const std::vector<TPieSlice>& slices) {
    std::map<std::string, double> out;
    double sum = 0;
    for (const auto& s : slices) {
        out[s.Label] = s.Value;
        sum += s.Value;
    }
    EXPECT_NEAR(sum, 100.0, 1e-9) << "the slices always add up to 100";
    return out;
}

TEST(MemoryPie, SlicesFollowTheLimit) {
    TLookState look;
    look.Apply(TQNGUIKind::qngkClassic);
    // below the limit: free above the limit, a reserve up to it, and the used part
    auto below = MemoryPieSlices(50, 50, true, 70, look);
    // With 50 used and a limit of 70, the free slice is 100 - 70 = 30 and the reserve 70 - 50 =
    // 20.
    EXPECT_EQ(Slices(below), (std::map<std::string, double>{{"Frei", 30}, {"+Reserve", 20}, {"Belegt", 50}}));
    EXPECT_EQ(below[1].Color, look.FColPieReserve);
    // above the limit: the overload is coloured as the reserve, the used part ends at the limit
    auto above = MemoryPieSlices(20, 80, true, 70, look);
    // With 80 used, the part over the limit is 80 - 70 = 10 and the used slice stops at 70, while
    // free keeps its real 20.
    EXPECT_EQ(Slices(above), (std::map<std::string, double>{{"Frei", 20}, {"Überlast", 10}, {"Belegt", 70}}));
    // equal to the limit counts as at or above
    EXPECT_EQ(MemoryPieSlices(30, 70, true, 70, look)[1].Label, "Überlast");
    // off: two slices only
    auto off = MemoryPieSlices(35, 65, false, 70, look);
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(Slices(off), (std::map<std::string, double>{{"Frei", 35}, {"Belegt", 65}}));
    EXPECT_EQ(off[0].Color, 0xCFEFC0u);
    EXPECT_EQ(off[1].Color, 0xFF0000u);
}

TEST(MemoryGauge, SectionsMoveWithTheLimit) {
    TGauge g = MakeMemoryGauge();
    EXPECT_EQ(g.ThresholdSpan, 60);
    SetGaugeThreshold(g, 60);  // automatic optimisation off
    EXPECT_EQ(g.Sections[0].EndValue, 50);
    EXPECT_EQ(g.Sections[1].StartValue, 50);
    EXPECT_EQ(g.Sections[1].EndValue, 60);
    EXPECT_EQ(g.Sections[2].StartValue, 60);
    EXPECT_EQ(g.Sections[2].EndValue, 100);
    SetGaugeThreshold(g, 72.5);
    EXPECT_EQ(g.Sections[0].EndValue, 62.5);
    // The middle section starts 10 below the threshold and keeps the fraction, 62.5, while the
    // span is whole. The half goes up: rounding to even would give 72.
    EXPECT_EQ(g.ThresholdSpan, 73);  // rounded to the nearest whole number
}

TEST(CoreGauges, LayoutForTwoEightAndSixtyFourProcessors) {
    TLookState look;
    const TBounds bevel{10, 372, 490, 2};
    const TBounds title{10, 352, 80, 20}, info{100, 352, 200, 20}, badGuys{0, 480, 300, 90};
    struct Case {
        int processors, perRow, gap;
    };
    // gauges per row = min(490 / 90, count); gap = round((490 - perRow*90) / (perRow + 1))
    for (const Case c : {Case{2, 3, 55}, Case{8, 5, 7}, Case{64, 5, 7}}) {
        SCOPED_TRACE(c.processors);
        // The last gauge shows the whole CPU, so there is one more gauge than processors, and the
        // info text must leave it out of its count.
        const int count = c.processors + 1;
        TCoreGaugeLayout l = LayoutCoreGauges(count, bevel, title, info, badGuys, look);
        ASSERT_EQ(static_cast<int>(l.Gauges.size()), count);
        EXPECT_EQ(l.CPUInfoText, "[CPU besitzt " + std::to_string(c.processors) + " Kerne]");
        EXPECT_EQ(l.CPUTitle.Top, bevel.Bottom());
        EXPECT_EQ(l.CPUInfo.Top, bevel.Bottom());
        const int firstTop = bevel.Bottom() + title.Height + 10;
        for (int i = 0; i < count; ++i) {
            const TGauge& g = l.Gauges[static_cast<std::size_t>(i)];
            EXPECT_EQ(g.Name, "coregauge" + std::to_string(i));
            EXPECT_EQ(g.Text, i == count - 1 ? std::string("CPU") : "Kern " + std::to_string(i + 1));
            const int row = i / c.perRow, col = i % c.perRow;
            // For 8 processors, 9 gauges go 5 to a row with gap round(40 / 6) = 7. The first row
            // starts at 374 + 20 + 10 = 404, and gauge 5 wraps to left 17, top 404 + 97 = 501.
            EXPECT_EQ(g.Bounds, (TBounds{bevel.Left + c.gap + col * (c.gap + 90), firstTop + row * (c.gap + 90), 90, 90}));
            EXPECT_EQ(g.PenColor, i == count - 1 ? look.FcolGaugeCPUPen : look.FcolGaugePen);
        }
        EXPECT_EQ(l.CPUTitle.Left, l.Gauges[0].Bounds.Left);
        EXPECT_EQ(l.CPUInfo.Left, l.CPUTitle.Right() + 10);
        EXPECT_EQ(l.BadGuys.Left, bevel.Left);
        EXPECT_EQ(l.BadGuys.Width, bevel.Width);
    }
}

TEST(CoreGauges, NarrowBevelAndNoInstancesDoNotBreak) {
    TLookState look;
    // narrower than one gauge: one per row instead of a division by zero
    auto narrow = LayoutCoreGauges(3, TBounds{0, 0, 50, 2}, {}, {}, {}, look);
    ASSERT_EQ(narrow.Gauges.size(), 3u);
    EXPECT_LT(narrow.Gauges[0].Bounds.Top, narrow.Gauges[1].Bounds.Top);
    auto none = LayoutCoreGauges(0, TBounds{0, 0, 490, 2}, {}, {}, {}, look);
    EXPECT_TRUE(none.Gauges.empty());
}

class FakeSysMonitor final : public ISysMonitor {
public:
    std::uint64_t free = 0, total = 0;
    double GetCPUUsage() const override { return 0; }
    std::uint64_t FreePhysMemory() const override { return free; }
    std::uint64_t TotalPhysMemory() const override { return total; }
};

class FakePerfMonitor final : public IPerfMonitor {
public:
    std::map<std::string, std::vector<std::string>> instances;
    std::map<std::string, double> values;
    std::vector<std::string> added;
    // An unknown path clears out and returns false, which is how a test makes a counter appear to
    // be absent.
    bool GetCounterInstances(const std::string& path, std::vector<std::string>& out) override {
        auto it = instances.find(path);
        out = it == instances.end() ? std::vector<std::string>{} : it->second;
        return !out.empty();
    }
    bool AddCounter(const std::string& path) override {
        added.push_back(path);
        return true;
    }
    double ReadCounter(const std::string& path) const override {
        auto it = values.find(path);
        return it == values.end() ? 0.0 : it->second;
    }
};

TEST(LoadDisplay, ShowMemoryStatusUpdatesOnlyOnAKibChange) {
    TLookState look;  // ClassicBlue: the pie shows
    TLoadDisplay d(look, ',');
    FakeSysMonitor sys;
    sys.total = 8ull << 30;
    sys.free = 2ull << 30;
    d.SetMonitors(&sys, nullptr);
    d.AutoOptimizeOn = [] { return false; };
    d.ShowMemoryStatus();
    EXPECT_EQ(d.lblFree.Text, "2,00 GB");
    EXPECT_EQ(d.lblUsed.Text, "6,00 GB");
    EXPECT_EQ(d.lblisgm.Text, "8,00 GB");
    ASSERT_EQ(d.Chart1.Slices.size(), 2u);
    EXPECT_DOUBLE_EQ(d.Chart1.Slices[1].Value, 75.0);

    // Emptying the chart makes a refresh visible: slices reappear only if the display was redrawn.
    // Free memory starts on a whole KiB, so 1023 more bytes leave the KiB count alone and one
    // further byte raises it.
    d.Chart1.Clear();
    sys.free += 1023;  // less than 1 KiB more: the display stays untouched
    d.ShowMemoryStatus();
    EXPECT_TRUE(d.Chart1.Slices.empty());
    sys.free += 1;  // the next whole KiB
    d.ShowMemoryStatus();
    EXPECT_EQ(d.Chart1.Slices.size(), 2u);
}

TEST(LoadDisplay, GaugeLookSetsGaugeValueNotPie) {
    TLookState look;
    look.Apply(TQNGUIKind::qngkModern);
    TLoadDisplay d(look, ',');
    FakeSysMonitor sys{};
    sys.total = 1000 * 1024;
    sys.free = 250 * 1024;
    d.SetMonitors(&sys, nullptr);
    d.ShowMemoryStatus();
    EXPECT_TRUE(d.gaugeMemoryStatus.Visible);
    EXPECT_FALSE(d.Chart1.Visible);
    EXPECT_DOUBLE_EQ(d.gaugeMemoryStatus.Value, 75.0);
    EXPECT_TRUE(d.Chart1.Slices.empty());
}

TEST(LoadDisplay, FallsBackToProcessorInformationAndReadsEachInstance) {
    TLookState look;
    TLoadDisplay d(look, ',');
    FakePerfMonitor perf;
    // Instances exist only under this path, so the first lookup fails and the fallback is taken.
    // Each reading path carries the instance name in parentheses, and an instance without a value,
    // here 0,0, reads as 0.
    perf.instances[kProcessorInfoCounterPath] = {"0,0", "0,1", "_Total"};
    perf.values["\\Processor Information(0,1)\\% Processor Time"] = 41.6;
    perf.values["\\Processor Information(_Total)\\% Processor Time"] = 20.4;
    d.SetMonitors(nullptr, &perf);
    d.InitCoreCounters();
    EXPECT_EQ(d.counterPath, kProcessorInfoCounterPath);
    // The counter is added once for the whole path, not once per instance.
    EXPECT_EQ(perf.added, std::vector<std::string>{kProcessorInfoCounterPath});
    ASSERT_EQ(d.coreGauges.size(), 3u);
    EXPECT_EQ(d.lblCPUInfo.Text, "[CPU besitzt 2 Kerne]");
    d.ShowCoreLoads();
    EXPECT_EQ(d.coreGauges[0].Value, 0);
    // Loads are rounded to whole numbers: 41.6 becomes 42 and 20.4 becomes 20.
    EXPECT_EQ(d.coreGauges[1].Value, 42);
    EXPECT_EQ(d.coreGauges[2].Value, 20);
    EXPECT_EQ(d.FLastCore(), &d.coreGauges[2]);
}

}  // namespace
}  // namespace quillon::ui
