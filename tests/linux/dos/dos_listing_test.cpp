#include "linux/dos/dos_listing.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "linux/host_fd.hpp"
#include "linux_dos_test_tree.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

// Whether a directory was settled is judged by when its listing began to be
// read, not by when the listing is offered: a change within the tick of
// the directory's times may have come just after the reading.
TEST(ListingCacheTest, KeepsOnlyListingsReadOnceTheDirectoryHadSettled) {
    TempTree tree;
    tree.File("a.txt");
    HostFd dir(open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir.IsOpen());
    for (const time_t before : {2, 3}) {
        auto listing = std::make_shared<DirectoryListing>();
        ASSERT_EQ(lseek(dir.Get(), 0, SEEK_SET), 0);
        ASSERT_EQ(listing->ReadHostNames(dir.Get()), 0);
        listing->AssignDosNames();
        // Changed that many seconds before the reading began; offered once
        // more than that has passed since the change.
        DirectoryStamp stamp;
        stamp.Modified.tv_sec = listing->ReadAt().tv_sec - before;
        timespec now{};
        do {
            usleep(20000);
            clock_gettime(CLOCK_REALTIME, &now);
        } while (now.tv_sec == listing->ReadAt().tv_sec);
        ListingCache cache;
        cache.Put(tree.Root(), stamp, listing);
        EXPECT_EQ(cache.Find(tree.Root(), stamp) != nullptr, before > 2) << before;
    }
}

// Most DOS names are their host names in upper case and are not held;
// the rest are, spread through the listing among the others.
TEST(DirectoryListing, EveryEntryHasItsMappedNameWhetherHeldOrNot) {
    TestTree tree;
    char name[32];
    for (int k = 0; k < 300; ++k) {
        const char* forms[] = {"f%03d.txt", "Long name %03d.text", "MiXeD%03d.c", "caf\xc3\xa9%03d.t", "twin%03d"};
        std::snprintf(name, sizeof name, forms[k % 5], k);
        tree.File(std::string("dir/") + name, "");
        if (k % 5 == 4) {
            std::snprintf(name, sizeof name, "TWIN%03d", k);
            tree.File(std::string("dir/") + name, "");
        }
    }
    // Forms alike in their first eight characters, twins among them.
    for (const char* alike : {"samebase.a", "SameBase.b", "samebase.c", "SAMEBASE.C", "samebase", "SAMEBASE.CC"}) {
        tree.File(std::string("dir/") + alike, "");
    }
    HostFd dir(open(tree.Path("dir").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir.IsOpen());
    DirectoryListing listing;
    ASSERT_EQ(listing.ReadHostNames(dir.Get()), 0);
    listing.AssignDosNames();
    ASSERT_EQ(listing.Count(), 366u);

    std::vector<std::string_view> hosts;
    for (std::size_t i = 0; i < listing.Count(); ++i) hosts.push_back(listing.At(i));
    const std::vector<DosName> mapped = MapDosNames(hosts);
    for (std::size_t i = 0; i < listing.Count(); ++i) {
        const DosName dosName = listing.DosNameAt(i);
        EXPECT_EQ(dosName, mapped[i]) << hosts[i];
        EXPECT_EQ(listing.FindComponent(dosName.View()), static_cast<long>(i)) << hosts[i];
    }
    const std::vector<uint32_t>& order = listing.ByDosName();
    ASSERT_EQ(order.size(), listing.Count());
    for (std::size_t k = 1; k < order.size(); ++k) {
        EXPECT_LT(listing.DosNameAt(order[k - 1]), listing.DosNameAt(order[k]));
    }
    const std::string cafe = "caf\xc3\xa9";
    const std::pair<std::string, std::string> spelt[] = {
        {"f005.txt", "F005.TXT"}, {"MiXeD007.c", "MIXED007.C"}, {cafe + "008.t", "CAF\x90" + std::string("008.T")}};
    for (const auto& [host, dos] : spelt) EXPECT_EQ(listing.DosNameOf(host), dos) << host;
    for (const auto& [host, dos] : {std::pair<const char*, const char*>{"samebase.a", "SAMEBASE.A"},
                                    {"SameBase.b", "SAMEBASE.B"},
                                    {"samebase", "SAMEBASE"},
                                    {"SAMEBASE.CC", "SAMEBASE.CC"}}) {
        EXPECT_EQ(listing.DosNameOf(host), dos) << host;
    }
    for (const char* twin : {"twin009", "TWIN009"}) EXPECT_NE(listing.DosNameOf(twin), "TWIN009");
    for (const char* twin : {"samebase.c", "SAMEBASE.C"}) EXPECT_NE(listing.DosNameOf(twin), "SAMEBASE.C");
}

}  // namespace
