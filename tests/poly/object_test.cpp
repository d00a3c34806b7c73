/*
 * Checks the storage side of the rukot polynomial record: sizing, initialising, handing out
 * references, setting coefficients or degree, and copying. Most tests build a record inside a
 * canary-filled block, make one call, then compare the status, the raw bytes at the documented
 * offsets and the untouched slots, so stray writes show up as well as wrong values. Refusal tests
 * snapshot the block first and expect it byte for byte afterwards. Tables pair two faults in one
 * call to pin the order of the checks. The last test feeds arbitrary coefficient bytes to the
 * arithmetic functions and relies on a sanitizer build to catch accesses out of bounds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "rukot.h"
#include "support/canary.hpp"
#include "support/records.hpp"

namespace {

// Fixed so that a failing random round can be replayed; the random tests print it in their trace.
constexpr uint32_t kSeed = 5151;

// The documented layout of a polynomial record.
constexpr std::size_t kTagAt = 0;
// Counts slots, not the highest degree: a record made for max degree 7 holds 8 here.
constexpr std::size_t kCapacityAt = 4;
// The degree as last set. It may exceed the true degree when the top coefficients are zero.
constexpr std::size_t kDegreeAt = 8;
// A pointer at offset 12 is not 8-byte aligned relative to the start of the record, so it has to
// be copied out rather than dereferenced in place. The 8 bytes up to offset 20 mean these tests
// expect 64-bit pointers.
constexpr std::size_t kFieldAt = 12;
// One byte per coefficient, lowest power first, so the coefficient of x^i is at 20 + i.
constexpr std::size_t kCoeffsAt = 20;

// 20 bytes of fixed fields plus maxDegree + 1 slots: max degree 5 gives 26 bytes, with the last
// slot at offset 25.
std::size_t polySize(int32_t maxDegree) { return static_cast<std::size_t>(maxDegree) + 21; }

// A canary-filled block made a polynomial by ruksPolyGFInit_8u.
GuardedBlock polyBlock(const GFContext_8u* field, int32_t maxDegree) {
  // The block is exactly as large as the record, so a write one slot too far leaves the record.
  GuardedBlock block = guardedBlock(polySize(maxDegree));
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function returning
  // void. A failed initialisation is reported here, but the caller still gets the block.
  EXPECT_EQ(ruksPolyGFInit_8u(field, maxDegree, block.as<PolyGF_8u>()), StatusOk);
  return block;
}

// Points into the block's own bytes, so it is valid only while the block lives.
PolyGF_8u* polyOf(GuardedBlock& block) { return block.as<PolyGF_8u>(); }
// Reads the degree straight from the record instead of asking ruksPolyGFGetRef_8u, so the setters
// are checked independently of the getter.
int32_t storedDegree(const GuardedBlock& block) {
  return static_cast<int32_t>(fieldAt(block.bytes.data(), kDegreeAt));
}
// Reads any slot, also those above the stored degree, which coeffsOf leaves out. There is no range
// check: i must lie between 0 and the record's max degree.
uint8_t slot(const GuardedBlock& block, int32_t i) {
  return block.bytes[kCoeffsAt + static_cast<std::size_t>(i)];
}
// Reads the stored field pointer from the raw bytes; comparing it with a context's address tells
// which field the record is bound to.
const GFContext_8u* fieldOf(const GuardedBlock& block) {
  const GFContext_8u* field = nullptr;
  std::memcpy(&field, block.bytes.data() + kFieldAt, sizeof field);
  return field;
}

// Supplies two fields of different order, 256 and 16. A polynomial bound to one and copied over a
// polynomial bound to the other makes a change of field visible.
class PolyObject : public ::testing::Test {
 protected:
  Owned<GFContext_8u> gf256 = makeField(0x11D);
  Owned<GFContext_8u> gf16 = makeField(0x13);

  // A fatal failure in SetUp keeps the test body from running, so the tests can use both fields
  // without checking them again.
  void SetUp() override {
    ASSERT_NE(gf256, nullptr);
    ASSERT_NE(gf16, nullptr);
  }
};

// ---------------------------------------------------------------- ruksPolyGFGetSize_8u

TEST(PolyGetSize, ReportsTheFixedFieldsAndOneBytePerSlot) {
  // Max degree 0 is the smallest record, 21 bytes. Degrees past 255 show that the size does not
  // depend on the order of any field.
  for (int32_t maxDegree : {0, 1, 2, 254, 255, 1000, 100000}) {
    // No expected size is negative, so a call that returns StatusOk without writing fails the
    // comparison below.
    int32_t size = -1;
    ASSERT_EQ(ruksPolyGFGetSize_8u(maxDegree, &size), StatusOk);
    EXPECT_EQ(size, maxDegree + 21) << "max degree " << maxDegree;
  }
}

TEST(PolyGetSize, ChecksPointerThenDegree) {
  struct Case {
    int32_t maxDegree;
    bool nullSize;
    int32_t status;
  };
  // The third case breaks both rules at once, and its null pointer status shows that the pointer
  // is checked before the degree.
  const Case cases[] = {{-1, false, StatusBadArgument},
                        {INT32_MIN, false, StatusBadArgument},
                        {-1, true, StatusNullPointer},
                        {0, true, StatusNullPointer}};
  for (const Case& c : cases) {
    int32_t size = 0x5A5A5A5A;
    EXPECT_EQ(ruksPolyGFGetSize_8u(c.maxDegree, c.nullSize ? nullptr : &size), c.status) << c.maxDegree;
    // A refused degree must leave the caller's variable alone. In the null cases the variable is
    // not passed at all, so only the status matters there.
    EXPECT_EQ(size, 0x5A5A5A5A) << c.maxDegree;
  }
}

// ---------------------------------------------------------------- ruksPolyGFInit_8u

TEST_F(PolyObject, InitMakesTheZeroPolynomialAndTouchesNoOtherSlot) {
  // Covers a record with a single slot, one with a single spare slot, and one whose degree is
  // larger than any byte value.
  for (int32_t maxDegree : {0, 1, 7, 300}) {
    SCOPED_TRACE(::testing::Message() << "max degree " << maxDegree);
    GuardedBlock block = guardedBlock(polySize(maxDegree));
    ASSERT_EQ(ruksPolyGFInit_8u(gf16.get(), maxDegree, polyOf(block)), StatusOk);
    EXPECT_EQ(fieldAt(block.bytes.data(), kTagAt), TagPolyGF);
    EXPECT_EQ(fieldAt(block.bytes.data(), kCapacityAt), static_cast<uint32_t>(maxDegree + 1));
    // The zero polynomial is stored as degree 0 with coefficient 0; there is no negative degree
    // for it.
    EXPECT_EQ(storedDegree(block), 0);
    EXPECT_EQ(fieldOf(block), gf16.get());
    EXPECT_EQ(slot(block, 0), 0);
    // Initialising does not clear the spare slots, so their content is undefined until a setter
    // writes them. Raising the degree later is what zeroes them.
    for (int32_t i = 1; i <= maxDegree; ++i) ASSERT_EQ(slot(block, i), kCanary) << "slot " << i;
    EXPECT_TRUE(guardIntact(block));
    EXPECT_EQ(coeffsOf(polyOf(block)), std::vector<uint8_t>{0});
  }
  GuardedBlock single = polyBlock(gf16.get(), 0);
  // Both bytes are valid field elements, so degree 1 against capacity 1 is the only reason left to
  // refuse.
  const uint8_t two[] = {1, 1};
  EXPECT_EQ(ruksPolyGFSetCoeffs_8u(two, 1, polyOf(single)), StatusBadArgument)
      << "capacity 1 holds degree 0 only";
}

TEST_F(PolyObject, InitChecksPointersThenDegreeThenTag) {
  Owned<PolyGF_8u> other = makePoly(gf16.get(), 30);
  ASSERT_NE(other, nullptr);
  // A polynomial record passed off as a field: it is readable memory, but its first four bytes
  // hold the polynomial tag.
  const auto* notAField = reinterpret_cast<const GFContext_8u*>(other.get());
  struct Case {
    const char* what;
    const GFContext_8u* field;
    int32_t maxDegree;
    bool nullPoly;
    int32_t status;
  };
  // Rows with two faults pin the order. For example, a negative degree with a wrong tag must give
  // StatusBadArgument, so the degree is judged before the field's tag is.
  const Case cases[] = {
      {"null field", nullptr, 3, false, StatusNullPointer},
      {"null poly", gf16.get(), 3, true, StatusNullPointer},
      {"null field, negative degree", nullptr, -1, false, StatusNullPointer},
      {"null poly, wrong tag", notAField, 3, true, StatusNullPointer},
      {"negative degree, wrong tag", notAField, -1, false, StatusBadArgument},
      {"negative degree", gf16.get(), -1, false, StatusBadArgument},
      {"INT32_MIN degree", gf16.get(), INT32_MIN, false, StatusBadArgument},
      {"a polynomial as field", notAField, 3, false, StatusContextMismatch},
  };
  for (const Case& c : cases) {
    // Sized for degree 3 whatever degree the case asks for, because each call is expected to
    // refuse without writing.
    GuardedBlock block = guardedBlock(polySize(3));
    const std::vector<uint8_t> before = block.bytes;
    EXPECT_EQ(ruksPolyGFInit_8u(c.field, c.maxDegree, c.nullPoly ? nullptr : polyOf(block)), c.status)
        << c.what;
    // The block still holds nothing but its initial fill, so a tag or capacity written before a
    // late check would show here.
    EXPECT_EQ(block.bytes, before) << c.what;
  }
}

// ---------------------------------------------------------------- ruksPolyGFGetRef_8u

TEST_F(PolyObject, GetRefHandsOutTheInlineStorageAndTheStoredDegree) {
  GuardedBlock block = polyBlock(gf16.get(), 5);
  // The true degree is 0 while the stored degree is 2, which separates a getter that reports the
  // stored value from one that strips zeros.
  const uint8_t coeffs[] = {5, 0, 0};
  ASSERT_EQ(ruksPolyGFSetCoeffs_8u(coeffs, 2, polyOf(block)), StatusOk);
  uint8_t* storage = nullptr;
  int32_t degree = -1;
  const GFContext_8u* field = nullptr;
  ASSERT_EQ(ruksPolyGFGetRef_8u(&storage, &degree, &field, polyOf(block)), StatusOk);
  // The storage pointer leads into the record itself and is not a copy, so it must not be used
  // after the record is gone.
  EXPECT_EQ(storage, block.bytes.data() + kCoeffsAt);
  EXPECT_EQ(degree, 2);  // not normalised
  EXPECT_EQ(field, gf16.get());
  // The pointer reads and writes the record's slots.
  storage[1] = 9;
  EXPECT_EQ(coeffsOf(polyOf(block)), (std::vector<uint8_t>{5, 9, 0}));
}

TEST_F(PolyObject, GetRefLeavesEveryNullOutputAlone) {
  GuardedBlock block = polyBlock(gf16.get(), 5);
  // Gives the record a degree other than its initial 0, so that the value 4 below must have been
  // read from it.
  ASSERT_EQ(ruksPolyGFSetDegree_8u(4, polyOf(block)), StatusOk);
  const std::vector<uint8_t> before = block.bytes;
  // Each bit of wanted selects one output: 1 for storage, 2 for degree, 4 for field. With wanted =
  // 5 the degree pointer is null while the other two are filled in; with 0 all three are null and
  // the call still succeeds.
  for (int32_t wanted = 0; wanted < 8; ++wanted) {
    SCOPED_TRACE(::testing::Message() << "outputs " << wanted);
    uint8_t marker[1] = {0};
    // Starts at an address that is neither null nor inside the record, so both an unwanted write
    // and a missing one can be told from the expected result.
    uint8_t* storage = marker;
    int32_t degree = 0x5A5A5A5A;
    const GFContext_8u* field = reinterpret_cast<const GFContext_8u*>(marker);
    uint8_t* const storageBefore = storage;
    const GFContext_8u* const fieldBefore = field;
    ASSERT_EQ(ruksPolyGFGetRef_8u((wanted & 1) ? &storage : nullptr, (wanted & 2) ? &degree : nullptr,
                                  (wanted & 4) ? &field : nullptr, polyOf(block)),
              StatusOk);
    EXPECT_EQ(storage, (wanted & 1) ? block.bytes.data() + kCoeffsAt : storageBefore);
    EXPECT_EQ(degree, (wanted & 2) ? 4 : 0x5A5A5A5A);
    EXPECT_EQ(field, (wanted & 4) ? gf16.get() : fieldBefore);
    EXPECT_EQ(block.bytes, before);
  }
}

TEST_F(PolyObject, GetRefChecksPointerThenTag) {
  // Large enough for a polynomial and carrying a genuine tag of the wrong kind, so only the tag
  // comparison can refuse it.
  GuardedBlock notAPoly = guardedBlock(polySize(5));
  std::memcpy(notAPoly.bytes.data(), gf16.get(), 4);  // a field's tag
  uint8_t* storage = nullptr;
  int32_t degree = 0x5A5A5A5A;
  const GFContext_8u* field = nullptr;
  EXPECT_EQ(ruksPolyGFGetRef_8u(&storage, &degree, &field, nullptr), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFGetRef_8u(&storage, &degree, &field, polyOf(notAPoly)), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFGetRef_8u(&storage, &degree, &field, reinterpret_cast<PolyGF_8u*>(gf16.get())),
            StatusContextMismatch);
  // All three outputs were valid pointers in the three refused calls, yet none of them may be
  // written.
  EXPECT_EQ(storage, nullptr);
  EXPECT_EQ(degree, 0x5A5A5A5A);
  EXPECT_EQ(field, nullptr);
}

// ---------------------------------------------------------------- ruksPolyGFSetCoeffs_8u

TEST_F(PolyObject, SetCoeffsStoresTheBytesAndTheDegreeAsGiven) {
  GuardedBlock block = polyBlock(gf16.get(), 6);
  // The zero top coefficients are kept and the degree stays 2. Stripping them is left to
  // ruksPolyGFCopy_8u.
  const uint8_t coeffs[] = {5, 0, 0};
  ASSERT_EQ(ruksPolyGFSetCoeffs_8u(coeffs, 2, polyOf(block)), StatusOk);
  EXPECT_EQ(storedDegree(block), 2);
  EXPECT_EQ(coeffsOf(polyOf(block)), (std::vector<uint8_t>{5, 0, 0}));
  // Only slots 0 to 2 belong to the new polynomial; the remaining four still hold the canary.
  for (int32_t i = 3; i <= 6; ++i) EXPECT_EQ(slot(block, i), kCanary) << "slot " << i;
  EXPECT_TRUE(guardIntact(block));

  // Seven coefficients fill the capacity of 7 exactly, and 15 is the largest element of a field of
  // order 16. The guard check that follows catches a write past the last slot.
  const uint8_t full[] = {1, 2, 3, 4, 5, 6, 15};
  ASSERT_EQ(ruksPolyGFSetCoeffs_8u(full, 6, polyOf(block)), StatusOk);
  EXPECT_EQ(coeffsOf(polyOf(block)), std::vector<uint8_t>(full, full + 7));
  EXPECT_TRUE(guardIntact(block));
}

TEST_F(PolyObject, SetCoeffsChecksPointersTagDegreeThenCoefficients) {
  const std::vector<uint8_t> good = {1, 2, 3, 4};
  // 16 is the smallest byte outside the field of order 16, placed in the last coefficient that is
  // read.
  const std::vector<uint8_t> badTop = {1, 2, 3, 16};
  // 255 sits in the very first coefficient, so a scan that skips index 0 would miss it.
  const std::vector<uint8_t> badLow = {255, 2, 3, 4};
  struct Case {
    const char* what;
    const std::vector<uint8_t>* coeffs;
    int32_t degree;
    bool nullPoly;
    bool wrongTag;
    int32_t status;
  };
  // Degrees 4 and 9 would need 5 and 10 coefficients, but the vectors hold 4. The degree therefore
  // has to be refused before any coefficient is read, or the call runs past the caller's array.
  const Case cases[] = {
      {"null coefficients", nullptr, 3, false, false, StatusNullPointer},
      {"null poly", &good, 3, true, false, StatusNullPointer},
      {"null coefficients, wrong tag", nullptr, 3, false, true, StatusNullPointer},
      {"wrong tag, bad degree", &good, 9, false, true, StatusContextMismatch},
      {"wrong tag, bad coefficient", &badTop, 3, false, true, StatusContextMismatch},
      {"degree = capacity", &good, 4, false, false, StatusBadArgument},
      {"degree -1", &good, -1, false, false, StatusBadArgument},
      {"degree INT32_MIN", &good, INT32_MIN, false, false, StatusBadArgument},
      {"bad degree beats bad coefficient", &badTop, 4, false, false, StatusBadArgument},
      {"top coefficient 16", &badTop, 3, false, false, StatusOutOfRange},
      {"coefficient 0 is 255", &badLow, 3, false, false, StatusOutOfRange},
  };
  for (const Case& c : cases) {
    GuardedBlock block = polyBlock(gf16.get(), 3);
    const uint8_t before[] = {7, 7, 7, 7};
    // Leaves a recognisable polynomial of degree 1, so a refused call that changes the degree or a
    // coefficient is noticed.
    ASSERT_EQ(ruksPolyGFSetCoeffs_8u(before, 1, polyOf(block)), StatusOk);
    if (c.wrongTag) {
      const uint32_t tag = TagRSEncode;
      std::memcpy(block.bytes.data(), &tag, sizeof tag);
    }
    // Taken after the tag is overwritten, so that the test's own change is not mistaken for one
    // made by the call.
    const std::vector<uint8_t> snapshotBefore = block.bytes;
    EXPECT_EQ(ruksPolyGFSetCoeffs_8u(c.coeffs ? c.coeffs->data() : nullptr, c.degree,
                                     c.nullPoly ? nullptr : polyOf(block)),
              c.status)
        << c.what;
    EXPECT_EQ(block.bytes, snapshotBefore) << c.what;
  }
}

// A coefficient must be below the order of the polynomial's own field, for
// every field; only the bytes up to the given degree are looked at.
TEST(PolySetCoeffs, RefusesBytesOutsideThePolynomialsField) {
  for (int32_t m = 1; m <= 8; ++m) {
    SCOPED_TRACE(::testing::Message() << "m " << m);
    Owned<GFContext_8u> field = makeField(kPrimitivePolys[m], m);
    ASSERT_NE(field, nullptr);
    // For m = 4 the order is 16: the loop accepts 15 at each position and refuses 16 and 255
    // there.
    const int32_t order = 1 << m;
    GuardedBlock block = polyBlock(field.get(), 4);
    for (int32_t position = 0; position <= 4; ++position) {
      // Six bytes for a call that uses five; the valid filler 1 leaves the byte at position as the
      // only one under test.
      std::vector<uint8_t> coeffs(6, 1);
      coeffs[5] = 0xFF;  // past the degree given: never looked at
      coeffs[static_cast<std::size_t>(position)] = static_cast<uint8_t>(order - 1);
      ASSERT_EQ(ruksPolyGFSetCoeffs_8u(coeffs.data(), 4, polyOf(block)), StatusOk) << "position " << position;
      EXPECT_EQ(coeffsOf(polyOf(block)), std::vector<uint8_t>(coeffs.begin(), coeffs.begin() + 5));
      // With m = 8 every byte value is a field element, so nothing can be refused, and 256 itself
      // would wrap to 0 in a byte.
      if (order == 256) continue;
      // The smallest and the largest byte outside the field. For m = 7 these are 128 and 255.
      for (int32_t bad : {order, 255}) {
        coeffs[static_cast<std::size_t>(position)] = static_cast<uint8_t>(bad);
        // Holds the polynomial just stored; scanning must finish before the first write, or a bad
        // byte at position 4 would leave it half replaced.
        const std::vector<uint8_t> before = block.bytes;
        EXPECT_EQ(ruksPolyGFSetCoeffs_8u(coeffs.data(), 4, polyOf(block)), StatusOutOfRange)
            << "position " << position << " byte " << bad;
        EXPECT_EQ(block.bytes, before);
      }
    }
  }
}

// ---------------------------------------------------------------- ruksPolyGFSetDegree_8u

TEST_F(PolyObject, SetDegreeClearsOnlyTheSlotsItAdds) {
  GuardedBlock block = polyBlock(gf16.get(), 7);
  const uint8_t coeffs[] = {1, 2, 3, 4};
  ASSERT_EQ(ruksPolyGFSetCoeffs_8u(coeffs, 3, polyOf(block)), StatusOk);
  // Lowering the degree only changes the degree field. Slots 2 and 3 keep their old values 3 and
  // 4.
  ASSERT_EQ(ruksPolyGFSetDegree_8u(1, polyOf(block)), StatusOk);
  EXPECT_EQ(storedDegree(block), 1);
  EXPECT_EQ(coeffsOf(polyOf(block)), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(slot(block, 2), 3);  // truncation clears nothing
  EXPECT_EQ(slot(block, 3), 4);
  // Slots 2 and 3 still hold 3 and 4 from before the truncation. Without clearing on growth they
  // would come back as coefficients.
  ASSERT_EQ(ruksPolyGFSetDegree_8u(3, polyOf(block)), StatusOk);
  EXPECT_EQ(coeffsOf(polyOf(block)), (std::vector<uint8_t>{1, 2, 0, 0}));
  ASSERT_EQ(ruksPolyGFSetDegree_8u(5, polyOf(block)), StatusOk);
  EXPECT_EQ(coeffsOf(polyOf(block)), (std::vector<uint8_t>{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(slot(block, 6), kCanary);
  EXPECT_EQ(slot(block, 7), kCanary);
  ASSERT_EQ(ruksPolyGFSetDegree_8u(5, polyOf(block)), StatusOk);  // same degree: no change
  EXPECT_EQ(storedDegree(block), 5);
  // Degree 7 uses the last of the 8 slots, so the clearing has to stop right at the end of the
  // record.
  ASSERT_EQ(ruksPolyGFSetDegree_8u(7, polyOf(block)), StatusOk);
  EXPECT_EQ(coeffsOf(polyOf(block)), (std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(guardIntact(block));
}

TEST_F(PolyObject, SetDegreeChecksPointerTagThenDegree) {
  struct Case {
    const char* what;
    int32_t degree;
    bool nullPoly;
    bool wrongTag;
    int32_t status;
  };
  // Degree 4 is the first one that does not fit capacity 4. INT32_MAX covers the value for which
  // degree + 1 would overflow int32_t.
  const Case cases[] = {
      {"null poly", 1, true, false, StatusNullPointer},
      {"null poly, bad degree", -1, true, false, StatusNullPointer},
      {"wrong tag, bad degree", 8, false, true, StatusContextMismatch},
      {"degree = capacity", 4, false, false, StatusBadArgument},
      {"degree -1", -1, false, false, StatusBadArgument},
      {"degree INT32_MAX", INT32_MAX, false, false, StatusBadArgument},
  };
  for (const Case& c : cases) {
    GuardedBlock block = polyBlock(gf16.get(), 3);
    const uint8_t coeffs[] = {3, 1};
    ASSERT_EQ(ruksPolyGFSetCoeffs_8u(coeffs, 1, polyOf(block)), StatusOk);
    if (c.wrongTag) {
      const uint32_t tag = TagGF;
      std::memcpy(block.bytes.data(), &tag, sizeof tag);
    }
    const std::vector<uint8_t> before = block.bytes;
    // The two null rows expect the same status, so a bad degree does not change the answer when
    // the record pointer is null.
    EXPECT_EQ(ruksPolyGFSetDegree_8u(c.degree, c.nullPoly ? nullptr : polyOf(block)), c.status) << c.what;
    EXPECT_EQ(block.bytes, before) << c.what;
  }
}

// ---------------------------------------------------------------- ruksPolyGFCopy_8u

TEST_F(PolyObject, CopyNormalisesAndRebindsTheField) {
  GuardedBlock src = polyBlock(gf16.get(), 5);
  // Starts out bound to the other field, so finding gf16 in it afterwards proves that the copy
  // replaced the field pointer.
  GuardedBlock dst = polyBlock(gf256.get(), 5);
  const uint8_t coeffs[] = {5, 0, 0};
  ASSERT_EQ(ruksPolyGFSetCoeffs_8u(coeffs, 2, polyOf(src)), StatusOk);
  const std::vector<uint8_t> srcBefore = src.bytes;
  ASSERT_EQ(ruksPolyGFCopy_8u(polyOf(src), polyOf(dst)), StatusOk);
  // {5, 0, 0} of stored degree 2 arrives as {5} of degree 0: zeros at the top are dropped on the
  // way.
  EXPECT_EQ(storedDegree(dst), 0);
  EXPECT_EQ(coeffsOf(polyOf(dst)), std::vector<uint8_t>{5});
  EXPECT_EQ(fieldOf(dst), gf16.get());
  // The dropped zeros are not written either, so the destination's slots from 1 up keep their
  // canaries.
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(slot(dst, i), kCanary) << "slot " << i;
  EXPECT_EQ(src.bytes, srcBefore);
  EXPECT_TRUE(guardIntact(dst));
}

TEST_F(PolyObject, CopyOfZeroCoefficientsIsTheZeroPolynomial) {
  GuardedBlock src = polyBlock(gf16.get(), 5);
  GuardedBlock dst = polyBlock(gf256.get(), 5);
  // Growing from degree 0 makes five zero coefficients. Stripping must stop at degree 0 rather
  // than run below slot 0.
  ASSERT_EQ(ruksPolyGFSetDegree_8u(4, polyOf(src)), StatusOk);
  // Old non-zero content in the destination, so the expected single 0 cannot be left over from
  // initialisation.
  const uint8_t stale[] = {9, 9, 9};
  ASSERT_EQ(ruksPolyGFSetCoeffs_8u(stale, 2, polyOf(dst)), StatusOk);
  ASSERT_EQ(ruksPolyGFCopy_8u(polyOf(src), polyOf(dst)), StatusOk);
  EXPECT_EQ(coeffsOf(polyOf(dst)), std::vector<uint8_t>{0});
  EXPECT_EQ(fieldOf(dst), gf16.get());
}

TEST_F(PolyObject, CopyOntoItselfKeepsTheValue) {
  GuardedBlock block = polyBlock(gf16.get(), 6);
  const uint8_t coeffs[] = {1, 2, 3, 4, 0, 0};
  ASSERT_EQ(ruksPolyGFSetCoeffs_8u(coeffs, 5, polyOf(block)), StatusOk);
  // With source and destination the same record, the stored degree drops from 5 to 3 in place, and
  // the four remaining coefficients must survive.
  ASSERT_EQ(ruksPolyGFCopy_8u(polyOf(block), polyOf(block)), StatusOk);
  EXPECT_EQ(coeffsOf(polyOf(block)), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(fieldOf(block), gf16.get());
}

// Random polynomials, padded with zero top coefficients, into destinations of
// every capacity around their true degree.
TEST_F(PolyObject, CopyFitsTheNormalisedDegreeOrRefusesWithNoRoom) {
  SCOPED_TRACE(::testing::Message() << "seed " << kSeed);
  std::mt19937 random(kSeed);
  for (int32_t round = 0; round < 200; ++round) {
    const int32_t trueDegree = static_cast<int32_t>(random() % 12);
    // Up to three zero coefficients on top, so the stored degree can be larger than the degree
    // that decides whether the copy fits.
    const int32_t padding = static_cast<int32_t>(random() % 4);
    std::vector<uint8_t> coeffs(static_cast<std::size_t>(trueDegree + padding) + 1, 0);
    for (int32_t i = 0; i <= trueDegree; ++i)
      coeffs[static_cast<std::size_t>(i)] = static_cast<uint8_t>(random() % 16);
    // Forces the top coefficient to 1 .. 15 so that trueDegree is exact. Degree 0 is left out
    // because the zero polynomial also has degree 0.
    if (trueDegree > 0)
      coeffs[static_cast<std::size_t>(trueDegree)] = static_cast<uint8_t>(1 + random() % 15);
    GuardedBlock src = polyBlock(gf16.get(), trueDegree + padding);
    ASSERT_EQ(ruksPolyGFSetCoeffs_8u(coeffs.data(), trueDegree + padding, polyOf(src)), StatusOk);
    // With true degree 3 and padding 2, capacities 1 to 3 must be refused and 4 to 6 must work,
    // although the source itself occupies 6 slots.
    for (int32_t capacity = 1; capacity <= trueDegree + padding + 1; ++capacity) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " capacity " << capacity);
      GuardedBlock dst = polyBlock(gf256.get(), capacity - 1);
      const std::vector<uint8_t> before = dst.bytes;
      const int32_t status = ruksPolyGFCopy_8u(polyOf(src), polyOf(dst));
      if (trueDegree >= capacity) {
        ASSERT_EQ(status, StatusNoRoom);
        // A refused copy must not rebind the destination either: the compared bytes include its
        // pointer to gf256.
        ASSERT_EQ(dst.bytes, before);
        continue;
      }
      ASSERT_EQ(status, StatusOk);
      ASSERT_EQ(coeffsOf(polyOf(dst)), std::vector<uint8_t>(coeffs.begin(), coeffs.begin() + trueDegree + 1));
      ASSERT_TRUE(guardIntact(dst));
    }
  }
}

TEST_F(PolyObject, CopyChecksPointersThenTagsThenRoom) {
  struct Case {
    const char* what;
    bool nullSrc;
    bool nullDst;
    bool badSrcTag;
    bool badDstTag;
    int32_t status;
  };
  // The copy would not fit in any of these rows, so the null and tag rows also show that room is
  // judged last.
  const Case cases[] = {
      {"null source", true, false, false, false, StatusNullPointer},
      {"null destination", false, true, false, false, StatusNullPointer},
      {"null destination, bad source tag", false, true, true, false, StatusNullPointer},
      {"null source, bad destination tag", true, false, false, true, StatusNullPointer},
      {"bad source tag", false, false, true, false, StatusContextMismatch},
      {"bad destination tag", false, false, false, true, StatusContextMismatch},
      {"no room", false, false, false, false, StatusNoRoom},
  };
  for (const Case& c : cases) {
    GuardedBlock src = polyBlock(gf16.get(), 5);
    GuardedBlock dst = polyBlock(gf16.get(), 2);
    const uint8_t coeffs[] = {1, 0, 0, 7, 0};  // normalised degree 3, no room in dst
    ASSERT_EQ(ruksPolyGFSetCoeffs_8u(coeffs, 4, polyOf(src)), StatusOk);
    const uint32_t tag = TagRSDecode;
    if (c.badSrcTag) std::memcpy(src.bytes.data(), &tag, sizeof tag);
    if (c.badDstTag) std::memcpy(dst.bytes.data(), &tag, sizeof tag);
    // Both records are compared after the call, since a refusal may change neither the source nor
    // the destination.
    const std::vector<uint8_t> srcBefore = src.bytes;
    const std::vector<uint8_t> dstBefore = dst.bytes;
    EXPECT_EQ(ruksPolyGFCopy_8u(c.nullSrc ? nullptr : polyOf(src), c.nullDst ? nullptr : polyOf(dst)),
              c.status)
        << c.what;
    EXPECT_EQ(src.bytes, srcBefore) << c.what;
    EXPECT_EQ(dst.bytes, dstBefore) << c.what;
  }
}

// ---------------------------------------------------------------- foreign coefficient bytes

// Bytes that are not elements of the polynomial's field, written through the
// handed-out pointer, reach every polynomial function. Results are
// unspecified; the calls must stay inside the records and the field's
// tables, which the sanitizer build checks.
TEST(PolyForeignBytes, EveryPolynomialFunctionStaysInBounds) {
  SCOPED_TRACE(::testing::Message() << "seed " << kSeed);
  std::mt19937 random(kSeed);
  constexpr int32_t kMaxDegree = 12;
  // Stops at 7 because for m = 8 every byte is a field element and no foreign byte exists.
  for (int32_t m = 1; m <= 7; ++m) {
    Owned<GFContext_8u> field = makeField(kPrimitivePolys[m], m);
    ASSERT_NE(field, nullptr);
    for (int32_t round = 0; round < 40; ++round) {
      SCOPED_TRACE(::testing::Message() << "m " << m << " round " << round);
      // Builds a polynomial of the given stored degree whose slots hold arbitrary bytes.
      // ruksPolyGFSetCoeffs_8u would refuse such bytes, so they are written through the pointer
      // from ruksPolyGFGetRef_8u.
      auto hostile = [&](int32_t degree) {
        Owned<PolyGF_8u> poly = makePoly(field.get(), kMaxDegree);
        uint8_t* slots = nullptr;
        ruksPolyGFGetRef_8u(&slots, nullptr, nullptr, poly.get());
        for (int32_t i = 0; i <= kMaxDegree; ++i) {
          // Every byte up to 255, with the field's order and 255 itself common.
          const uint32_t pick = random() % 4;
          slots[i] = static_cast<uint8_t>(pick == 0 ? 255 : pick == 1 ? (1u << m) : random() & 0xFFu);
        }
        // Dropping to 0 and growing again makes the library zero slots 1 to degree. They are
        // refilled below, through a pointer that stays valid because the storage is inline.
        ruksPolyGFSetDegree_8u(0, poly.get());
        ruksPolyGFSetDegree_8u(degree, poly.get());
        for (int32_t i = 0; i <= degree; ++i) slots[i] = static_cast<uint8_t>(random() & 0xFFu);
        return poly;
      };
      const int32_t da = static_cast<int32_t>(random() % (kMaxDegree + 1));
      // Kept to half the range so that b is often the shorter operand and division has real work
      // to do.
      const int32_t db = static_cast<int32_t>(random() % (kMaxDegree / 2 + 1));
      Owned<PolyGF_8u> a = hostile(da);
      Owned<PolyGF_8u> b = hostile(db);
      // Room for degree 26. A product reaches at most 12 + 6 = 18 and a shift by 3 at most 15, so
      // results of these sizes fit.
      Owned<PolyGF_8u> wide = makePoly(field.get(), 2 * kMaxDegree + 2);
      Owned<PolyGF_8u> other = makePoly(field.get(), 2 * kMaxDegree + 2);
      int32_t result = 0;
      uint8_t value = 0;
      uint8_t roots[256];
      int32_t count = 0;
      uint8_t* slots = nullptr;
      int32_t degree = 0;
      const GFContext_8u* owner = nullptr;

      EXPECT_EQ(ruksPolyGFGetRef_8u(&slots, &degree, &owner, a.get()), StatusOk);
      EXPECT_EQ(ruksPolyGFCopy_8u(a.get(), wide.get()), StatusOk);
      EXPECT_EQ(ruksPolyGFCopy_8u(a.get(), a.get()), StatusOk);
      // Either outcome is accepted here: foreign bytes may get the call refused, which leaves b as
      // it was. The statuses of the calls below are ignored for the same reason.
      ruksPolyGFSetCoeffs_8u(slots, degree, b.get());
      ruksPolyGFIrreducible_8u(a.get(), &result);
      ruksPolyGFPrimitive_8u(a.get(), 0, &result);
      ruksPolyGFPrimitive_8u(a.get(), 1, &result);
      ruksPolyGFAdd_8u(a.get(), b.get(), wide.get());
      // Writes the result into its own first operand, so the calls after this one work on a
      // changed a.
      ruksPolyGFSub_8u(a.get(), b.get(), a.get());
      ruksPolyGFShlC_8u(a.get(), 3, wide.get());
      ruksPolyGFShrC_8u(a.get(), 2, wide.get());
      ruksPolyGFDerive_8u(a.get(), wide.get());
      for (int32_t x : {0, 1, 2, (1 << m) - 1}) ruksPolyGFValue_8u(a.get(), x, &value);
      ruksPolyGFMul_8u(a.get(), b.get(), wide.get());
      ruksPolyGFDiv_8u(a.get(), b.get(), wide.get(), other.get());
      ruksPolyGFMod_8u(a.get(), b.get(), other.get());
      // Called with the operands in both orders, so that a divisor longer than the dividend is
      // tried too.
      ruksPolyGFMod_8u(b.get(), a.get(), other.get());
      ruksPolyGFGCD_8u(a.get(), b.get(), wide.get());
      ruksPolyGFGCD_8u(b.get(), a.get(), other.get());
      ruksPolyGFRoots_8u(a.get(), roots, &count);
      // The count starts at 0, so these bounds also hold when the call refuses and writes nothing.
      EXPECT_GE(count, 0);
      EXPECT_LE(count, 255);
    }
  }
}

}  // namespace
