// The limits every size and rate read from a file must pass, at their edges.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>

#include "common/ckfiles.h"
#include "common/cklimits.h"

namespace {

struct SizeCase {
    const char* label;
    long long width, height;
    bool ok;
};

TEST(ConvkitLimits, PictureSizes) {
    // Each side may run from 1 to 16384. The two largest cases already exceed that on one side
    // alone, and 4294967296 would become 0 if cut to 32 bits, so narrowing before the check would
    // show.
    const SizeCase cases[] = {
        {"smallest", 1, 1, true},
        {"largestSquare", 16384, 16384, true},
        {"oneSideTooLong", 16385, 2, false},
        {"otherSideTooLong", 2, 16385, false},
        {"zeroWidth", 0, 48, false},
        {"negativeHeight", 64, -48, false},
        {"overflowingWidth", 2147483647, 2, false},
        {"wrapsToSmallProduct", 4294967296LL, 1, false},
    };
    for (const SizeCase& c : cases) EXPECT_EQ(convkit::pictureSizeOk(c.width, c.height), c.ok) << c.label;
}

struct RateCase {
    const char* label;
    long long num, den;
    bool ok;
};

TEST(ConvkitLimits, PictureRates) {
    // Rates from 1/10 to 1000 pictures a second pass, judged by the fraction's value, so
    // 1000000000/1000000 passes. Each term must also fit in 32 signed bits, so
    // 2500045907/500000000, about 5 a second, is refused.
    const RateCase cases[] = {
        {"ntsc", 30000, 1001, true},
        {"slowestAllowed", 1, 10, true},
        {"slowerThanAllowed", 1, 11, false},
        {"fastestAllowed", 1000, 1, true},
        {"fasterThanAllowed", 1001, 1, false},
        {"fastestAsLargeFraction", 1000000000, 1000000, true},
        {"oneEveryHundredThousandSeconds", 1, 100000, false},
        {"zero", 0, 1, false},
        {"zeroDenominator", 25, 0, false},
        {"negative", -25, 1, false},
        {"largeTermsNoOverflow", 2147483647, 2147483647, true},
        {"numeratorBeyond32Bits", 2500045907LL, 500000000, false},
        {"denominatorBeyond32Bits", 25000000000LL, 5000000000LL, false},
    };
    for (const RateCase& c : cases) EXPECT_EQ(convkit::pictureRateOk(c.num, c.den), c.ok) << c.label;
}

TEST(ConvkitLimits, SampleRatesAndProducts) {
    // Sample rates pass from 4000 to 768000 inclusive.
    EXPECT_TRUE(convkit::sampleRateOk(8000));
    EXPECT_TRUE(convkit::sampleRateOk(4000));
    EXPECT_FALSE(convkit::sampleRateOk(3999));
    EXPECT_FALSE(convkit::sampleRateOk(1));
    EXPECT_TRUE(convkit::sampleRateOk(768000));
    EXPECT_FALSE(convkit::sampleRateOk(768001));
    EXPECT_FALSE(convkit::sampleRateOk(2147483647));
    EXPECT_FALSE(convkit::sampleRateOk(0));
    size_t out = 0;
    EXPECT_TRUE(convkit::checkedMul(4608, 1000, out));
    EXPECT_EQ(out, 4608000u);
    // 2^40 * 2^30 = 2^70 needs more than 64 bits, so the product must be reported as overflowing
    // instead of wrapping.
    EXPECT_FALSE(convkit::checkedMul(size_t(1) << 40, size_t(1) << 30, out));
}

}  // namespace

namespace {

// A job that throws (an allocation refused mid-picture) fails the run; it never ends the program.
TEST(ConvkitWorkers, ThrowingJobsFailTheRun) {
    std::atomic<int> done{0};
    EXPECT_FALSE(convkit::runParallel(64, 4, [&](long long i, int) {
        if (i == 9) throw std::bad_alloc();
        ++done;
        return true;
    }));
    // Only job 9 throws, so the other 63 still run, and the call returns false.
    EXPECT_EQ(done.load(), 63);

    convkit::WorkQueue queue(3, 4);
    bool accepted = true;
    // The loop stops at the first job that submit refuses, and finish must then report the thrown
    // job as a failure.
    for (int i = 0; i < 8 && accepted; ++i)
        accepted = queue.submit([i](int) -> bool {
            if (i == 2) throw std::runtime_error("broken picture");
            return true;
        });
    EXPECT_FALSE(queue.finish());
}

}  // namespace
