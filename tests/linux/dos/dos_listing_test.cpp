#include "linux/dos/dos_listing.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <memory>

#include "linux/host_fd.hpp"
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

}  // namespace
