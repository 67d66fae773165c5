// The process settings fix glibc's threshold for mapping large blocks, so
// that a large block freed after a larger one still goes back to the system
// at once instead of staying in the heap.
#include "process_settings.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVLO_OWN_ALLOCATOR 1 // the sanitizer's allocator replaces glibc's
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define KAVLO_OWN_ALLOCATOR 1
#endif

#if defined(__GLIBC__) && !defined(KAVLO_OWN_ALLOCATOR)
namespace {

// Where blocks are kept, so that the compiler cannot leave out their
// allocation.
void* volatile sink = nullptr;

void* touched(std::size_t size) {
    void* block = std::malloc(size);
    std::memset(block, 1, size);
    sink = block;
    return block;
}

constexpr std::size_t MiB = 1024 * 1024;

} // namespace
#endif

class TestAllocator : public QObject {
    Q_OBJECT

private slots:
    void largeBlocksStayMappedAfterALargerOneIsFreed();
};

void TestAllocator::largeBlocksStayMappedAfterALargerOneIsFreed() {
#if defined(__GLIBC__) && !defined(KAVLO_OWN_ALLOCATOR)
    int argc = 1;
    char name[] = "tst_allocator";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    useProcessSettings(application);

    // Left to itself, glibc would raise its threshold to 8 MiB here and take
    // the next 4 MiB block from the heap.
    std::free(touched(8 * MiB));
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* block = touched(4 * MiB);
    QVERIFY2(mallinfo2().hblkhd >= mappedBefore + 4 * MiB, "the 4 MiB block came from the heap");
    std::free(block);
    QCOMPARE(mallinfo2().hblkhd, mappedBefore);
#else
    QSKIP("glibc's own allocator only");
#endif
}

QTEST_APPLESS_MAIN(TestAllocator)
#include "tst_allocator.moc"
