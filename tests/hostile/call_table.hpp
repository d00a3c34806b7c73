// The table of every exported function with hostile arguments: for each, a
// call that succeeds in the hostile world and the checks it makes, in the
// order it makes them, and the values at the edges of its ranges that it
// accepts. Shared by the argument tests and the record-field matrix.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "rukot.h"
#include "support/hostile_world.hpp"
#include "support/kernels.hpp"

namespace hostile {

// The arguments of one call: pointers and values in argument order, each
// kind counted on its own.
struct Args {
  // Slots past those a case lists stay null from the value initialisation. The calls in this table
  // read p up to slot 3 and v up to slot 2, so one with more than five pointers or three values
  // needs larger arrays first.
  std::array<void*, 5> p{};
  std::array<int32_t, 3> v{};

  // The cast is unchecked: T has to be the type of the item placed in slot i. For an output that
  // is itself a pointer, T is that pointer type, so at<uint8_t*>(0) yields a uint8_t**.
  template <typename T>
  T* at(std::size_t i) const {
    return static_cast<T*>(p[i]);
  }
};

// One replaced argument of a base call. One of pointer and value names a slot and the other is -1;
// ptr() and val() keep that rule, so build changes through them.
struct Change {
  int32_t pointer;  // slot of a pointer argument, or -1
  // Has meaning when pointer is a slot. In a value change it is Item::Null as filler, which must
  // not be read as a request for a null pointer.
  Item item;
  int32_t value;  // slot of a value argument, or -1
  int32_t number;
};

// Slots count within their own kind: ptr(1, ...) replaces p[1], whatever values stand between the
// pointers in the C signature.
inline Change ptr(int32_t slot, Item item) { return {slot, item, -1, 0}; }
inline Change val(int32_t slot, int32_t number) { return {-1, Item::Null, slot, number}; }

// A departure from the base call of a FunctionCase and the status it should give. Slots that no
// change names keep their base argument, so a single change isolates a single check. Aliases and
// arguments that must move together take several changes.
struct Mutation {
  std::string what;
  std::vector<Change> changes;
  int32_t status;
};

// The base call plus what may be varied in it. Element i of pointers belongs to p[i] and element i
// of values to v[i], so reordering either list means renumbering the lambda and every mutation of
// that case.
struct FunctionCase {
  std::string name;
  // A plain function pointer, so the lambdas in the table cannot capture; whatever they need must
  // come through Args.
  int32_t (*call)(const Args&);
  std::vector<Item> pointers;
  std::vector<int32_t> values;
  // The position in this list is part of the expectation: where two arguments are wrong, the
  // earlier entry is the one the function reports. Insert a new check where the function makes it,
  // not at the end.
  std::vector<Mutation> checks;    // in the order the function makes them
  std::vector<Mutation> accepted;  // values at the edges of their ranges
};

// Tells foreignAt which of the initialised records is the right one for a slot, and so has to be
// left out.
enum class Kind { Field, Poly, Encoder, Decoder };

// A required pointer left null.
inline Mutation nullAt(int32_t slot, const std::string& name) {
  return {"null " + name, {ptr(slot, Item::Null)}, StatusNullPointer};
}

// Records of the other kinds, and a block that was never initialised, where
// a record of this kind belongs.
inline std::vector<Mutation> foreignAt(int32_t slot, Kind kind, const std::string& name) {
  struct Foreign {
    Kind kind;
    Item item;
    const char* what;
  };
  // One initialised record for each Kind. A new Kind needs a row here, or its records are never
  // tried in the places of the others.
  const Foreign all[] = {{Kind::Field, Item::Field, "a field"},
                         {Kind::Poly, Item::PolyA, "a polynomial"},
                         {Kind::Encoder, Item::Encoder, "an encoder"},
                         {Kind::Decoder, Item::Decoder, "a decoder"}};
  std::vector<Mutation> mutations;
  for (const Foreign& foreign : all) {
    // The matching record would pass the check. Skipping it leaves three foreign records, and the
    // uninitialised block below makes four mutations for each slot.
    if (foreign.kind == kind) continue;
    mutations.push_back(
        {std::string(foreign.what) + " as " + name, {ptr(slot, foreign.item)}, StatusContextMismatch});
  }
  mutations.push_back(
      {"an uninitialised block as " + name, {ptr(slot, Item::Uninitialised)}, StatusContextMismatch});
  return mutations;
}

// Slot, number and status are all int32_t, so swapped arguments still compile: keep the order
// slot, value, expected status.
inline Mutation valueAt(int32_t slot, int32_t number, int32_t status, const std::string& what) {
  return {what, {val(slot, number)}, status};
}

inline Mutation itemAt(int32_t slot, Item item, int32_t status, const std::string& what) {
  return {what, {ptr(slot, item)}, status};
}

inline Mutation accept(const std::string& what, std::vector<Change> changes) {
  return {what, std::move(changes), StatusOk};
}

// Concatenates in the order given, which is how the cases express the order of checks. The parts
// are copied because the elements of an initializer_list are const.
inline std::vector<Mutation> join(std::initializer_list<std::vector<Mutation>> parts) {
  std::vector<Mutation> all;
  for (const std::vector<Mutation>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// ------------------------------------------------------------ the table

// Element functions: result, field; a, b.
inline FunctionCase elementCase(const std::string& name, int32_t (*call)(const Args&), bool binary,
                                std::vector<Mutation> own, std::vector<Mutation> accepted) {
  // Elements are passed as int32_t and judged by their low byte. In the field of 16 elements, 16
  // stays 16 and is refused, and -1 becomes 255 and is refused as well.
  std::vector<Mutation> ranges = {valueAt(0, 16, StatusOutOfRange, "a = 16"),
                                  valueAt(0, -1, StatusOutOfRange, "a = -1 (low byte 255)")};
  // Set where the second value is a field element too. ruksGFPow_8u passes two values but leaves
  // it false, since its exponent has no range.
  if (binary) {
    ranges.push_back(valueAt(1, 16, StatusOutOfRange, "b = 16"));
    // The low byte of 0x1F0 is 0xF0, or 240, so it fails the range of 0 to 15 even after the
    // higher bits are dropped.
    ranges.push_back(valueAt(1, 0x1F0, StatusOutOfRange, "b = 0x1F0"));
  }
  accepted.push_back(accept("a = 15", {val(0, 15)}));
  // 0x10F is 271, far above the range, but its low byte is 15 and so the call succeeds. A check on
  // the whole integer would break this.
  accepted.push_back(accept("a = 0x10F", {val(0, 0x10F)}));
  // The base values 3 and 5 are in range and not zero, so division, inverse and logarithm succeed
  // too. Unary functions never read the 5. The function's own checks come last: a value must be in
  // range before it can be refused for being zero.
  return {name,
          call,
          {Item::ResultByte, Item::Field},
          {3, 5},
          join({{nullAt(0, "result"), nullAt(1, "field")}, foreignAt(1, Kind::Field, "field"), ranges, own}),
          accepted};
}

inline std::vector<FunctionCase> fieldCases() {
  std::vector<FunctionCase> cases;
  // It takes no arguments and returns no status, so the lambda makes one up: success means a
  // pointer that is not null and is the same on a second call. With nothing to mutate, the other
  // lists stay empty.
  cases.push_back({"rukotGetLibVersion",
                   [](const Args&) {
                     const LibVersion* version = rukotGetLibVersion();
                     return version != nullptr && version == rukotGetLibVersion() ? int32_t{StatusOk} : -1;
                   },
                   {},
                   {},
                   {},
                   {}});
  // The degree m runs from 1 to 8, and both ends appear twice: as the last accepted value and as
  // the first refused one beyond it. The null check on size comes before the range.
  cases.push_back(
      {"ruksGFGetSize_8u",
       [](const Args& a) { return ruksGFGetSize_8u(a.v[0], a.at<int32_t>(0)); },
       {Item::SizeCell},
       {4},
       {nullAt(0, "size"), valueAt(0, 0, StatusOutOfRange, "m = 0"), valueAt(0, 9, StatusOutOfRange, "m = 9"),
        valueAt(0, -1, StatusOutOfRange, "m = -1"), valueAt(0, INT32_MIN, StatusOutOfRange, "m = INT32_MIN")},
       {accept("m = 1", {val(0, 1)}), accept("m = 8", {val(0, 8)})}});
  // The block in slot 1 is checked for null before the coefficients in slot 0. The range of m
  // comes before the coefficient checks because m decides which coefficient is the top one, c[m].
  // For the same reason the accepted m = 1 and m = 8 replace the coefficient array along with m.
  // Over two elements x^4 + 1 is (x + 1)^4 and x^4 + x has the factor x, so both are reducible.
  cases.push_back(
      {"ruksGFInit_8u",
       [](const Args& a) { return ruksGFInit_8u(a.v[0], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); },
       {Item::Gen4, Item::FieldBlock},
       {4},
       {nullAt(1, "block"),
        nullAt(0, "coefficients"),
        valueAt(0, 0, StatusOutOfRange, "m = 0"),
        valueAt(0, 9, StatusOutOfRange, "m = 9"),
        itemAt(0, Item::GenTop0, StatusBadArgument, "c[m] = 0"),
        itemAt(0, Item::GenTop2, StatusBadArgument, "c[m] = 2"),
        itemAt(0, Item::GenLow2, StatusBadArgument, "a lower coefficient 2"),
        itemAt(0, Item::GenReducible, StatusBadArgument, "x^4 + 1, reducible"),
        itemAt(0, Item::GenNoConstant, StatusBadArgument, "x^4 + x, reducible"),
        {"x^4 + 1 on a block that holds a field",
         {ptr(0, Item::GenReducible), ptr(1, Item::Field)},
         StatusBadArgument}},
       {accept("m = 1", {val(0, 1), ptr(0, Item::Gen1)}), accept("m = 8", {val(0, 8), ptr(0, Item::Gen8)})}});

  using A = const Args&;
  // Addition has no check beyond the shared ones, so its own list is empty. The upper edge of b is
  // added here because elementCase supplies accepted edges for a alone.
  cases.push_back(
      elementCase("ruksGFAdd_8u",
                  [](A a) { return ruksGFAdd_8u(a.v[0], a.v[1], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); },
                  true, {}, {accept("b = 15", {val(1, 15)})}));
  cases.push_back(
      elementCase("ruksGFSub_8u",
                  [](A a) { return ruksGFSub_8u(a.v[0], a.v[1], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); },
                  true, {}, {accept("b = 15", {val(1, 15)})}));
  // Unary: the lambda reads v[0] alone, and binary is false so that no mutation of b is listed as
  // a check.
  cases.push_back(elementCase(
      "ruksGFNeg_8u", [](A a) { return ruksGFNeg_8u(a.v[0], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); },
      false, {}, {accept("a = 0", {val(0, 0)})}));
  cases.push_back(
      elementCase("ruksGFMul_8u",
                  [](A a) { return ruksGFMul_8u(a.v[0], a.v[1], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); },
                  true, {}, {accept("b = 0", {val(1, 0)}), accept("b = 15", {val(1, 15)})}));
  // 0x100 passes the range check, as its low byte is 0, and is then refused as a zero divisor. It
  // shows that the test for zero also looks at the low byte and not at the whole integer.
  cases.push_back(
      elementCase("ruksGFDiv_8u",
                  [](A a) { return ruksGFDiv_8u(a.v[0], a.v[1], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); },
                  true, {valueAt(1, 0x100, StatusDivisionByZero, "b = 0x100 (low byte 0)")},
                  {accept("a = 0", {val(0, 0)}), accept("b = 15", {val(1, 15)})}));
  // Zero is a valid element, so it passes the range check and fails at the later one, with the
  // same status as a zero divisor.
  cases.push_back(elementCase(
      "ruksGFInv_8u", [](A a) { return ruksGFInv_8u(a.v[0], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); },
      false, {valueAt(0, 0, StatusDivisionByZero, "a = 0")}, {accept("a = 1", {val(0, 1)})}));
  // The exponent is taken as a full int32_t, negative values and both extremes included. Even
  // 0^-5, which would call for the inverse of zero, is expected to return StatusOk.
  cases.push_back(elementCase(
      "ruksGFPow_8u",
      [](A a) { return ruksGFPow_8u(a.v[0], a.v[1], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); }, false, {},
      {accept("e = INT32_MIN", {val(1, INT32_MIN)}), accept("e = INT32_MAX", {val(1, INT32_MAX)}),
       accept("e = -1", {val(1, -1)}), accept("0^-5", {val(0, 0), val(1, -5)})}));
  // The exponent sits in the place of a and gets the same checks as an element: 16 and -1 are
  // refused, and 0x100 counts as exponent 0.
  cases.push_back(
      elementCase("ruksGFExpAlpha_8u",
                  [](A a) { return ruksGFExpAlpha_8u(a.v[0], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); },
                  false, {}, {accept("e = 0x100 (low byte 0)", {val(0, 0x100)})}));
  // Zero has no logarithm. 0x200 has low byte 0, so it passes the range and is then refused with
  // StatusBadArgument, not with the StatusDivisionByZero that the inverse of zero gives.
  cases.push_back(elementCase(
      "ruksGFLogAlpha_8u",
      [](A a) { return ruksGFLogAlpha_8u(a.v[0], a.at<uint8_t>(0), a.at<GFContext_8u>(1)); }, false,
      {valueAt(0, 0x200, StatusBadArgument, "a = 0x200 (low byte 0)")}, {accept("a = 1", {val(0, 1)})}));
  return cases;
}

inline std::vector<FunctionCase> polyObjectCases() {
  using A = const Args&;
  std::vector<FunctionCase> cases;
  // A negative degree and one whose size does not fit in 32 bits give the same status.
  // kLargestMaxDegree is the last degree that fits, so adding 1 gives the first refused value.
  cases.push_back({"ruksPolyGFGetSize_8u",
                   [](A a) { return ruksPolyGFGetSize_8u(a.v[0], a.at<int32_t>(0)); },
                   {Item::SizeCell},
                   {10},
                   {nullAt(0, "size"), valueAt(0, -1, StatusBadArgument, "maximum degree -1"),
                    valueAt(0, INT32_MIN, StatusBadArgument, "maximum degree INT32_MIN"),
                    valueAt(0, hostile::kLargestMaxDegree + 1, StatusBadArgument, "size beyond 32 bits")},
                   {accept("maximum degree 0", {val(0, 0)}),
                    accept("largest maximum degree", {val(0, hostile::kLargestMaxDegree)})}});
  // Slot 1 has no foreign mutations because the block is output and need not hold a record yet.
  // The largest accepted degree is 64 - 21 = 43, and the base degree of 10 lies well below it.
  cases.push_back(
      {"ruksPolyGFInit_8u",
       [](A a) { return ruksPolyGFInit_8u(a.at<GFContext_8u>(0), a.v[0], a.at<PolyGF_8u>(1)); },
       {Item::Field, Item::PolyBlock},
       {10},
       // The one exception to the usual order: the degree before the tag.
       join({{nullAt(0, "field"), nullAt(1, "block"), valueAt(0, -1, StatusBadArgument, "maximum degree -1"),
              valueAt(0, hostile::kLargestMaxDegree + 1, StatusBadArgument, "size beyond 32 bits")},
             foreignAt(0, Kind::Field, "field")}),
       {accept("maximum degree 0", {val(0, 0)}), accept("the whole block", {val(0, 64 - 21)})}});
  // The three outputs are optional: each may be null, alone or with the others, so their nulls
  // stand among the accepted calls. The polynomial in slot 3 is the one pointer that is required.
  cases.push_back(
      {"ruksPolyGFGetRef_8u",
       [](A a) {
         return ruksPolyGFGetRef_8u(a.at<uint8_t*>(0), a.at<int32_t>(1), a.at<const GFContext_8u*>(2),
                                    a.at<PolyGF_8u>(3));
       },
       {Item::CoeffsOut, Item::DegreeOut, Item::FieldOut, Item::PolyA},
       {},
       join({{nullAt(3, "polynomial")}, foreignAt(3, Kind::Poly, "polynomial")}),
       {accept("no coefficient output", {ptr(0, Item::Null)}),
        accept("no degree output", {ptr(1, Item::Null)}), accept("no field output", {ptr(2, Item::Null)}),
        accept("no output at all", {ptr(0, Item::Null), ptr(1, Item::Null), ptr(2, Item::Null)})}});
  // PolyA has 8 slots, so degrees 0 to 7 fit and 8 does not. Coefficients are checked up to the
  // given degree: CoeffsBad is refused at the base degree 3 but accepted at degree 1, so its bad
  // byte lies at index 2 or 3.
  cases.push_back({"ruksPolyGFSetCoeffs_8u",
                   [](A a) { return ruksPolyGFSetCoeffs_8u(a.at<uint8_t>(0), a.v[0], a.at<PolyGF_8u>(1)); },
                   {Item::CoeffsGood, Item::PolyA},
                   {3},
                   join({{nullAt(0, "coefficients"), nullAt(1, "polynomial")},
                         foreignAt(1, Kind::Poly, "polynomial"),
                         {valueAt(0, -1, StatusBadArgument, "degree -1"),
                          valueAt(0, 8, StatusBadArgument, "degree = capacity"),
                          itemAt(0, Item::CoeffsBad, StatusOutOfRange, "a coefficient 16")}}),
                   {accept("degree = capacity - 1", {val(0, 7)}), accept("degree 0", {val(0, 0)}),
                    accept("bad byte above the degree", {ptr(0, Item::CoeffsBad), val(0, 1)})}});
  // The limit is the capacity of 8, not the degree now stored: PolyA holds degree 3, yet the base
  // call sets 5 and 7 is accepted.
  cases.push_back({"ruksPolyGFSetDegree_8u",
                   [](A a) { return ruksPolyGFSetDegree_8u(a.v[0], a.at<PolyGF_8u>(0)); },
                   {Item::PolyA},
                   {5},
                   join({{nullAt(0, "polynomial")},
                         foreignAt(0, Kind::Poly, "polynomial"),
                         {valueAt(0, -1, StatusBadArgument, "degree -1"),
                          valueAt(0, 8, StatusBadArgument, "degree = capacity"),
                          valueAt(0, INT32_MIN, StatusBadArgument, "degree INT32_MIN")}}),
                   {accept("degree = capacity - 1", {val(0, 7)}), accept("degree 0", {val(0, 0)})}});
  // A copy needs the source's degree plus one slots: degree 3 fits in 4 and not in 3. The degree
  // is taken after zero top coefficients are dropped, which is why PolyTopZero fits into a single
  // slot.
  cases.push_back(
      {"ruksPolyGFCopy_8u",
       [](A a) { return ruksPolyGFCopy_8u(a.at<PolyGF_8u>(0), a.at<PolyGF_8u>(1)); },
       {Item::PolyA, Item::PolyWide},
       {},
       join({{nullAt(0, "source"), nullAt(1, "destination")},
             foreignAt(0, Kind::Poly, "source"),
             foreignAt(1, Kind::Poly, "destination"),
             {itemAt(1, Item::PolyCap3, StatusNoRoom, "destination of 3 slots for degree 3")}}),
       {accept("destination of 4 slots", {ptr(1, Item::PolyCap4)}),
        accept("normalised degree 0 into 1 slot", {ptr(0, Item::PolyTopZero), ptr(1, Item::PolyCap1)}),
        accept("onto itself", {ptr(1, Item::PolyA)})}});
  return cases;
}

// Two operands and a result: a, b, result.
inline FunctionCase sumCase(const std::string& name, int32_t (*call)(const Args&)) {
  // The null checks start with the result, while the record checks start with the operands. Room
  // is needed for the larger degree: max(3, 2) + 1 = 4 slots. The result may be either operand, or
  // all three may be one record.
  return {name,
          call,
          {Item::PolyA, Item::PolyB, Item::PolyWide},
          {},
          join({{nullAt(2, "result"), nullAt(0, "first operand"), nullAt(1, "second operand")},
                foreignAt(0, Kind::Poly, "first operand"),
                foreignAt(1, Kind::Poly, "second operand"),
                foreignAt(2, Kind::Poly, "result"),
                {itemAt(2, Item::PolyCap3, StatusNoRoom, "result of 3 slots for degree 3")}}),
          {accept("result of 4 slots", {ptr(2, Item::PolyCap4)}),
           accept("result is a", {ptr(2, Item::PolyA)}), accept("result is b", {ptr(2, Item::PolyB)}),
           accept("one record thrice", {ptr(1, Item::PolyA), ptr(2, Item::PolyA)})}};
}

inline std::vector<FunctionCase> polyArithmeticCases() {
  using A = const Args&;
  std::vector<FunctionCase> cases;
  cases.push_back(sumCase("ruksPolyGFAdd_8u", [](A a) {
    return ruksPolyGFAdd_8u(a.at<PolyGF_8u>(0), a.at<PolyGF_8u>(1), a.at<PolyGF_8u>(2));
  }));
  cases.push_back(sumCase("ruksPolyGFSub_8u", [](A a) {
    return ruksPolyGFSub_8u(a.at<PolyGF_8u>(0), a.at<PolyGF_8u>(1), a.at<PolyGF_8u>(2));
  }));
  // Checks common to both shifts. A negative k is refused before room is considered, so the room
  // checks of each function must follow this list.
  const std::vector<Mutation> shiftHeads =
      join({{nullAt(1, "result"), nullAt(0, "source")},
            foreignAt(0, Kind::Poly, "source"),
            foreignAt(1, Kind::Poly, "result"),
            {valueAt(0, -1, StatusNegativeShift, "k = -1"),
             valueAt(0, INT32_MIN, StatusNegativeShift, "k = INT32_MIN")}});
  // A left shift needs 3 + k + 1 slots: k = 12 takes all 16 of PolyWide and k = 13 would take 17.
  // With INT32_MAX the sum exceeds int32_t and must still come out as StatusNoRoom. Onto itself, k
  // = 4 gives degree 7 and exactly fills PolyA's 8 slots.
  cases.push_back({"ruksPolyGFShlC_8u",
                   [](A a) { return ruksPolyGFShlC_8u(a.at<PolyGF_8u>(0), a.v[0], a.at<PolyGF_8u>(1)); },
                   {Item::PolyA, Item::PolyWide},
                   {2},
                   join({shiftHeads,
                         {itemAt(1, Item::PolyCap3, StatusNoRoom, "result of 3 slots for degree 5"),
                          valueAt(0, 13, StatusNoRoom, "k = 13 into 16 slots"),
                          valueAt(0, INT32_MAX, StatusNoRoom, "k = INT32_MAX")}}),
                   {accept("k = 12 into 16 slots", {val(0, 12)}), accept("k = 0", {val(0, 0)}),
                    accept("onto itself", {ptr(1, Item::PolyA), val(0, 4)})}});
  // A right shift leaves degree 3 - k, so the base k = 1 needs 3 slots and k = 2 needs 2. From k =
  // 3 on, one slot is enough, and INT32_MAX is no error.
  cases.push_back(
      {"ruksPolyGFShrC_8u",
       [](A a) { return ruksPolyGFShrC_8u(a.at<PolyGF_8u>(0), a.v[0], a.at<PolyGF_8u>(1)); },
       {Item::PolyA, Item::PolyWide},
       {1},
       join({shiftHeads, {itemAt(1, Item::PolyCap2, StatusNoRoom, "result of 2 slots for degree 2")}}),
       {accept("k = 2 into 2 slots", {val(0, 2), ptr(1, Item::PolyCap2)}),
        accept("k = 3 into 1 slot", {val(0, 3), ptr(1, Item::PolyCap1)}),
        accept("k = INT32_MAX into 1 slot", {val(0, INT32_MAX), ptr(1, Item::PolyCap1)}),
        accept("onto itself", {ptr(1, Item::PolyA)})}});
  // The derivative of degree 3 has at most degree 2, so 3 slots suffice and 2 do not. A constant
  // still needs one slot to hold its zero derivative.
  cases.push_back(
      {"ruksPolyGFDerive_8u",
       [](A a) { return ruksPolyGFDerive_8u(a.at<PolyGF_8u>(0), a.at<PolyGF_8u>(1)); },
       {Item::PolyA, Item::PolyWide},
       {},
       join({{nullAt(1, "result"), nullAt(0, "source")},
             foreignAt(0, Kind::Poly, "source"),
             foreignAt(1, Kind::Poly, "result"),
             {itemAt(1, Item::PolyCap2, StatusNoRoom, "result of 2 slots for degree 3")}}),
       {accept("result of 3 slots", {ptr(1, Item::PolyCap3)}), accept("onto itself", {ptr(1, Item::PolyA)}),
        accept("a constant into 1 slot", {ptr(0, Item::PolyZero), ptr(1, Item::PolyCap1)})}});
  // The point x follows the low-byte rule of the element functions: 0x10F counts as 15, and -1 as
  // 255, which is refused. The output byte in slot 1 is checked for null before the polynomial.
  cases.push_back(
      {"ruksPolyGFValue_8u",
       [](A a) { return ruksPolyGFValue_8u(a.at<PolyGF_8u>(0), a.v[0], a.at<uint8_t>(1)); },
       {Item::PolyA, Item::ResultByte},
       {3},
       join({{nullAt(1, "value"), nullAt(0, "polynomial")},
             foreignAt(0, Kind::Poly, "polynomial"),
             {valueAt(0, 16, StatusOutOfRange, "x = 16"),
              valueAt(0, -1, StatusOutOfRange, "x = -1 (low byte 255)")}}),
       {accept("x = 15", {val(0, 15)}), accept("x = 0x10F", {val(0, 0x10F)}), accept("x = 0", {val(0, 0)})}});
  // The product has degree 3 + 2 = 5 and needs 6 slots, just what PolyCap6 offers. Unlike the
  // sums, it may not be one of its factors, and that is checked before room. The square has degree
  // 6 and needs 7 slots, hence PolyWide in that accepted call.
  cases.push_back(
      {"ruksPolyGFMul_8u",
       [](A a) { return ruksPolyGFMul_8u(a.at<PolyGF_8u>(0), a.at<PolyGF_8u>(1), a.at<PolyGF_8u>(2)); },
       {Item::PolyA, Item::PolyB, Item::PolyCap6},
       {},
       join({{nullAt(2, "product"), nullAt(0, "first factor"), nullAt(1, "second factor")},
             foreignAt(0, Kind::Poly, "first factor"),
             foreignAt(1, Kind::Poly, "second factor"),
             foreignAt(2, Kind::Poly, "product"),
             // An alias names both of its places, so no pair splits it.
             {{"product is the first factor", {ptr(0, Item::PolyA), ptr(2, Item::PolyA)}, StatusBadArgument},
              {"product is the second factor", {ptr(1, Item::PolyB), ptr(2, Item::PolyB)}, StatusBadArgument},
              itemAt(2, Item::PolyCap5, StatusNoRoom, "product of 5 slots for degree 5")}}),
       {accept("a square", {ptr(1, Item::PolyA), ptr(2, Item::PolyWide)})}});
  // The quotient needs 3 - 2 + 1 = 2 slots. The remainder needs the divisor's degree plus one,
  // here 3, although its own degree is below 2. Both outputs must differ from the inputs and from
  // each other; that pair shares PolyWide, so lack of room cannot be the cause. A zero divisor
  // returns StatusOk. With the operands swapped, a quotient of 1 slot and a remainder of 4
  // suffice.
  cases.push_back(
      {"ruksPolyGFDiv_8u",
       [](A a) {
         return ruksPolyGFDiv_8u(a.at<PolyGF_8u>(0), a.at<PolyGF_8u>(1), a.at<PolyGF_8u>(2),
                                 a.at<PolyGF_8u>(3));
       },
       {Item::PolyA, Item::PolyB, Item::PolyCap4, Item::PolyCap3},
       {},
       join({{nullAt(0, "dividend"), nullAt(1, "divisor"), nullAt(2, "quotient"), nullAt(3, "remainder")},
             foreignAt(0, Kind::Poly, "dividend"),
             foreignAt(1, Kind::Poly, "divisor"),
             foreignAt(2, Kind::Poly, "quotient"),
             foreignAt(3, Kind::Poly, "remainder"),
             {{"quotient is the dividend", {ptr(0, Item::PolyA), ptr(2, Item::PolyA)}, StatusBadArgument},
              {"quotient is the divisor", {ptr(1, Item::PolyB), ptr(2, Item::PolyB)}, StatusBadArgument},
              {"remainder is the dividend", {ptr(0, Item::PolyA), ptr(3, Item::PolyA)}, StatusBadArgument},
              {"remainder is the divisor", {ptr(1, Item::PolyB), ptr(3, Item::PolyB)}, StatusBadArgument},
              {"quotient is the remainder",
               {ptr(2, Item::PolyWide), ptr(3, Item::PolyWide)},
               StatusBadArgument},
              itemAt(2, Item::PolyCap1, StatusNoRoom, "quotient of 1 slot for degree 1"),
              itemAt(3, Item::PolyCap2, StatusNoRoom, "remainder of 2 slots for a divisor of degree 2")}}),
       {accept("quotient of 2 slots", {ptr(2, Item::PolyCap2)}),
        accept("zero divisor", {ptr(1, Item::PolyZero), ptr(2, Item::PolyCap4), ptr(3, Item::PolyCap1)}),
        accept("divisor with a zero top",
               {ptr(1, Item::PolyTopZero), ptr(2, Item::PolyCap4), ptr(3, Item::PolyCap1)}),
        accept("divisor above the dividend",
               {ptr(0, Item::PolyB), ptr(1, Item::PolyA), ptr(2, Item::PolyCap1), ptr(3, Item::PolyCap4)})}});
  // Same room rule for the remainder as in the division, but the null checks start with the
  // remainder here and not with the dividend. A zero divisor is again accepted, and one slot is
  // enough for it.
  cases.push_back(
      {"ruksPolyGFMod_8u",
       [](A a) { return ruksPolyGFMod_8u(a.at<PolyGF_8u>(0), a.at<PolyGF_8u>(1), a.at<PolyGF_8u>(2)); },
       {Item::PolyA, Item::PolyB, Item::PolyCap3},
       {},
       join({{nullAt(2, "remainder"), nullAt(0, "dividend"), nullAt(1, "divisor")},
             foreignAt(0, Kind::Poly, "dividend"),
             foreignAt(1, Kind::Poly, "divisor"),
             foreignAt(2, Kind::Poly, "remainder"),
             {{"remainder is the dividend", {ptr(0, Item::PolyA), ptr(2, Item::PolyA)}, StatusBadArgument},
              {"remainder is the divisor", {ptr(1, Item::PolyB), ptr(2, Item::PolyB)}, StatusBadArgument},
              itemAt(2, Item::PolyCap2, StatusNoRoom, "remainder of 2 slots for a divisor of degree 2")}}),
       {accept("zero divisor into 1 slot", {ptr(1, Item::PolyZero), ptr(2, Item::PolyCap1)}),
        accept("divisor with a zero top into 1 slot", {ptr(1, Item::PolyTopZero), ptr(2, Item::PolyCap1)})}});
  // The result needs the lower degree plus one, min(3, 2) + 1 = 3 slots. With a zero second
  // operand the result is the first one, which needs 4. An operand of degree 256 gives
  // StatusNoRoom however large the result is; 255 is the limit. The result may be an operand,
  // unlike in the product and the division.
  cases.push_back(
      {"ruksPolyGFGCD_8u",
       [](A a) { return ruksPolyGFGCD_8u(a.at<PolyGF_8u>(0), a.at<PolyGF_8u>(1), a.at<PolyGF_8u>(2)); },
       {Item::PolyA, Item::PolyB, Item::PolyCap3},
       {},
       join({{nullAt(0, "first operand"), nullAt(1, "second operand"), nullAt(2, "result")},
             foreignAt(0, Kind::Poly, "first operand"),
             foreignAt(1, Kind::Poly, "second operand"),
             foreignAt(2, Kind::Poly, "result"),
             {itemAt(2, Item::PolyCap2, StatusNoRoom, "result of 2 slots for a lower degree 2"),
              itemAt(0, Item::PolyDegree256, StatusNoRoom, "an operand of degree 256"),
              itemAt(1, Item::PolyZero, StatusNoRoom,
                     "zero second operand, first of degree 3 into 3 slots")}}),
       {accept("an operand of degree 255", {ptr(0, Item::PolyDegree255)}),
        accept("zero second operand into 4 slots", {ptr(1, Item::PolyZero), ptr(2, Item::PolyCap4)}),
        accept("result is the first operand", {ptr(2, Item::PolyA)}),
        accept("result is the second operand", {ptr(2, Item::PolyB)})}});
  // The call has no argument for the size of the roots array, so there is no room check to list.
  // The zero polynomial is accepted, and so is a degree above the number of candidates.
  cases.push_back(
      {"ruksPolyGFRoots_8u",
       [](A a) { return ruksPolyGFRoots_8u(a.at<PolyGF_8u>(0), a.at<uint8_t>(1), a.at<int32_t>(2)); },
       {Item::PolyA, Item::RootsArray, Item::CountCell},
       {},
       join({{nullAt(1, "roots"), nullAt(2, "count"), nullAt(0, "polynomial")},
             foreignAt(0, Kind::Poly, "polynomial")}),
       {accept("the zero polynomial", {ptr(0, Item::PolyZero)}),
        accept("degree 32 over 15 candidates", {ptr(0, Item::PolyDegree32)})}});
  return cases;
}

inline std::vector<FunctionCase> polyTestCases() {
  using A = const Args&;
  std::vector<FunctionCase> cases;
  // Shared by both tests: the nulls in argument order, then the record check, all before a
  // coefficient is looked at.
  const std::vector<Mutation> heads =
      join({{nullAt(0, "polynomial"), nullAt(1, "result")}, foreignAt(0, Kind::Poly, "polynomial")});
  // The value 2 is a valid element of the 16-element field, yet this test refuses it: the base
  // polynomial has coefficients 0 and 1. The status is therefore StatusBadArgument and not
  // StatusOutOfRange.
  cases.push_back({"ruksPolyGFIrreducible_8u",
                   [](A a) { return ruksPolyGFIrreducible_8u(a.at<PolyGF_8u>(0), a.at<int32_t>(1)); },
                   {Item::PolyBinary, Item::ResultCell},
                   {},
                   join({heads, {itemAt(0, Item::PolyCoeff2, StatusBadArgument, "a coefficient 2")}}),
                   {accept("the zero polynomial", {ptr(0, Item::PolyZero)}),
                    accept("a zero top coefficient", {ptr(0, Item::PolyTopZero)})}});
  // The value argument is a flag for which 1 alone means vouched; 0, 2, -1 and INT32_MIN are
  // accepted and count as not vouched. The limit of 32 on the stored degree is checked before the
  // coefficients.
  cases.push_back(
      {"ruksPolyGFPrimitive_8u",
       [](A a) { return ruksPolyGFPrimitive_8u(a.at<PolyGF_8u>(0), a.v[0], a.at<int32_t>(1)); },
       {Item::PolyBinary, Item::ResultCell},
       {1},
       join({heads,
             {itemAt(0, Item::PolyDegree33, StatusBadArgument, "stored degree 33"),
              itemAt(0, Item::PolyCoeff2, StatusBadArgument, "a coefficient 2")}}),
       {accept("stored degree 32", {ptr(0, Item::PolyDegree32)}), accept("not vouched, 0", {val(0, 0)}),
        accept("not vouched, 2", {val(0, 2)}), accept("not vouched, -1", {val(0, -1)}),
        accept("not vouched, INT32_MIN", {val(0, INT32_MIN)})}});
  return cases;
}

// Size queries of the codec records: n, k, size.
inline FunctionCase codecSizeCase(const std::string& name, int32_t (*call)(const Args&)) {
  // No field is given here, so n may go up to 255, and k runs from 1 to n - 1. The accepted calls
  // set n and k together, since the bound on k moves with n: n = 2 leaves k = 1 alone.
  return {
      name,
      call,
      {Item::SizeCell},
      {hostile::kN, hostile::kK},
      {nullAt(0, "size"), valueAt(0, 1, StatusOutOfRange, "n = 1"),
       valueAt(0, 256, StatusOutOfRange, "n = 256"), valueAt(1, 0, StatusOutOfRange, "k = 0"),
       valueAt(1, hostile::kN, StatusOutOfRange, "k = n")},
      {accept("n = 255, k = 254", {val(0, 255), val(1, 254)}), accept("n = 2, k = 1", {val(0, 2), val(1, 1)}),
       accept("n = 255, k = 1", {val(0, 255), val(1, 1)})}};
}

// Codec initialisation: n, k, root; field, block.
inline FunctionCase codecInitCase(const std::string& name, int32_t (*call)(const Args&)) {
  // With the field known, n must stay below its order, so 16 is refused although the size query
  // allows up to 255. The root is read by its low byte: 0x102 counts as 2 and is accepted, 0x100
  // counts as 0 and is not. A bad root gives StatusBadArgument, where the element functions give
  // StatusOutOfRange.
  return {name,
          call,
          {Item::Field, Item::CodecBlock},
          {hostile::kN, hostile::kK, hostile::kRoot},
          join({{nullAt(0, "field"), nullAt(1, "block")},
                foreignAt(0, Kind::Field, "field"),
                {valueAt(0, 1, StatusOutOfRange, "n = 1"),
                 valueAt(0, 16, StatusOutOfRange, "n = the field's order"),
                 valueAt(1, 0, StatusOutOfRange, "k = 0"), valueAt(1, hostile::kN, StatusOutOfRange, "k = n"),
                 valueAt(2, 0, StatusBadArgument, "root 0"), valueAt(2, 16, StatusBadArgument, "root 16"),
                 valueAt(2, 0x100, StatusBadArgument, "root 0x100 (low byte 0)")}}),
          {accept("k = n - 1", {val(1, hostile::kN - 1)}), accept("n = 2, k = 1", {val(0, 2), val(1, 1)}),
           accept("root 15", {val(2, 15)}), accept("root 0x102", {val(2, 0x102)}),
           accept("root 1", {val(2, 1)})}};
}

// Buffer size queries: context, size.
inline FunctionCase bufferSizeCase(const std::string& name, int32_t (*call)(const Args&), Item context,
                                   Kind kind) {
  // The context item and its kind are passed separately and must agree; otherwise the right record
  // would be listed as a foreign one. With no value argument there are no edges to accept.
  return {name,
          call,
          {context, Item::SizeCell},
          {},
          join({{nullAt(0, "context"), nullAt(1, "size")}, foreignAt(0, kind, "context")}),
          {}};
}

// Decoders: erasures, count, codeword, context, buffer.
inline FunctionCase decoderCase(const std::string& name, int32_t (*call)(const Args&)) {
  // A null list is no error: it means no erasures, and the count is then ignored, so even -1
  // passes. Otherwise the count must lie between 0 and n - k, then that many positions between 0
  // and n - 1, and the received symbols are checked last. With count 0 the positions are not
  // examined, so a bad list is accepted.
  return {name,
          call,
          {Item::ListGood, Item::Received, Item::Decoder, Item::DecodeBuffer},
          {2},
          join({{nullAt(1, "codeword"), nullAt(2, "context"), nullAt(3, "buffer")},
                foreignAt(2, Kind::Decoder, "context"),
                {valueAt(0, -1, StatusBadArgument, "count -1"),
                 valueAt(0, INT32_MIN, StatusBadArgument, "count INT32_MIN"),
                 valueAt(0, hostile::kN - hostile::kK + 1, StatusBadArgument, "count n - k + 1"),
                 itemAt(0, Item::ListOutside, StatusBadArgument, "position n"),
                 itemAt(0, Item::ListNegative, StatusBadArgument, "position -1"),
                 itemAt(1, Item::ReceivedBad, StatusOutOfRange, "a received symbol 16")}}),
          {accept("null list, count -1", {ptr(0, Item::Null), val(0, -1)}),
           accept("count 0, positions outside", {ptr(0, Item::ListOutside), val(0, 0)}),
           accept("count n - k", {val(0, hostile::kN - hostile::kK)}),
           accept("positions 0 and n - 1", {ptr(0, Item::ListEdges), val(0, 4)})}};
}

inline std::vector<FunctionCase> codecCases() {
  using A = const Args&;
  std::vector<FunctionCase> cases;
  cases.push_back(codecSizeCase("ruksRSEncodeGetSize_8u", [](A a) {
    return ruksRSEncodeGetSize_8u(a.v[0], a.v[1], a.at<int32_t>(0));
  }));
  // The root is the third value but follows the field in the C signature. Pointers and values are
  // numbered apart, so it is v[2] while the field is p[0].
  cases.push_back(codecInitCase("ruksRSEncodeInit_8u", [](A a) {
    return ruksRSEncodeInit_8u(a.v[0], a.v[1], a.at<GFContext_8u>(0), a.v[2], a.at<RSEncodeContext_8u>(1));
  }));
  cases.push_back(bufferSizeCase(
      "ruksRSEncodeGetBufferSize_8u",
      [](A a) { return ruksRSEncodeGetBufferSize_8u(a.at<RSEncodeContext_8u>(0), a.at<int32_t>(1)); },
      Item::Encoder, Kind::Encoder));
  // Only the message has its contents checked. The codeword is written by the call, so there is no
  // mutation for bad symbols in it; 15 is the highest symbol the field of 16 allows.
  cases.push_back(
      {"ruksRSEncode_8u",
       [](A a) {
         return ruksRSEncode_8u(a.at<uint8_t>(0), a.at<uint8_t>(1), a.at<RSEncodeContext_8u>(2),
                                a.at<uint8_t>(3));
       },
       {Item::Message, Item::Codeword, Item::Encoder, Item::EncodeBuffer},
       {},
       join({{nullAt(0, "message"), nullAt(1, "codeword"), nullAt(2, "context"), nullAt(3, "buffer")},
             foreignAt(2, Kind::Encoder, "context"),
             {itemAt(0, Item::MessageBad, StatusOutOfRange, "a message symbol 16")}}),
       {accept("every symbol 15", {ptr(0, Item::MessageTop)})}});
  cases.push_back(codecSizeCase("ruksRSDecodeGetSize_8u", [](A a) {
    return ruksRSDecodeGetSize_8u(a.v[0], a.v[1], a.at<int32_t>(0));
  }));
  cases.push_back(codecInitCase("ruksRSDecodeInit_8u", [](A a) {
    return ruksRSDecodeInit_8u(a.v[0], a.v[1], a.at<GFContext_8u>(0), a.v[2], a.at<RSDecodeContext_8u>(1));
  }));
  // The two decoders have separate size queries on the same kind of context, so both use
  // Item::Decoder with Kind::Decoder.
  cases.push_back(bufferSizeCase(
      "ruksRSDecodeBMGetBufferSize_8u",
      [](A a) { return ruksRSDecodeBMGetBufferSize_8u(a.at<RSDecodeContext_8u>(0), a.at<int32_t>(1)); },
      Item::Decoder, Kind::Decoder));
  cases.push_back(bufferSizeCase(
      "ruksRSDecodeEEGetBufferSize_8u",
      [](A a) { return ruksRSDecodeEEGetBufferSize_8u(a.at<RSDecodeContext_8u>(0), a.at<int32_t>(1)); },
      Item::Decoder, Kind::Decoder));
  // Both decoders share decoderCase, which holds them to the same checks in the same order. If one
  // of them gains or moves a check, it needs a list of its own.
  cases.push_back(decoderCase("ruksRSDecodeBM_8u", [](A a) {
    return ruksRSDecodeBM_8u(a.at<int32_t>(0), a.v[0], a.at<uint8_t>(1), a.at<RSDecodeContext_8u>(2),
                             a.at<uint8_t>(3));
  }));
  cases.push_back(decoderCase("ruksRSDecodeEE_8u", [](A a) {
    return ruksRSDecodeEE_8u(a.at<int32_t>(0), a.v[0], a.at<uint8_t>(1), a.at<RSDecodeContext_8u>(2),
                             a.at<uint8_t>(3));
  }));
  return cases;
}

inline std::vector<FunctionCase> allFunctions() {
  std::vector<FunctionCase> all;
  // Each group is built anew on every call and copied into the result. A new group has to be added
  // to this list, or its functions are left out of the table without any error.
  for (std::vector<FunctionCase> part :
       {fieldCases(), polyObjectCases(), polyArithmeticCases(), polyTestCases(), codecCases()}) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// The codec calls run on every kernel the machine has; the others have one
// path.
inline std::vector<RsKernel> kernelsFor(const FunctionCase& f) {
  // The match is on the text of the name, so these strings must equal those in codecCases. If one
  // is renamed there alone, the call still runs, but on the plain kernel and no other.
  const bool codec =
      f.name == "ruksRSEncode_8u" || f.name == "ruksRSDecodeBM_8u" || f.name == "ruksRSDecodeEE_8u";
  return codec ? kernels::available() : std::vector<RsKernel>{RsKernel::Plain};
}

// Named in messages by its function, not dumped byte for byte.
inline void PrintTo(const FunctionCase& f, std::ostream* out) { *out << f.name; }

}  // namespace hostile
