import numpy as np
import pytest

import rukot
from reference import gf_inv, gf_mul

FIELDS = [(0x3, 1), (0x7, 2), (0xB, 3), (0x13, 4), (0x25, 5), (0x43, 6), (0x89, 7), (0x11D, 8), (0x11B, 8)]


def test_worked_values_in_gf16_on_0x13():
    field = rukot.Field(0x13)
    assert (field.m, field.order, field.poly, field.alpha) == (4, 16, 0x13, 2)
    assert field.mul(7, 9) == 10
    assert field.exp(15) == 1
    assert field.exp(-1) == 9  # alpha^14, the inverse of alpha
    assert field.log(2) == 1
    assert field.inv(2) == 9
    assert field.pow(3, -1) == field.inv(3)
    assert field.pow(0, 0) == 0
    assert rukot.Field([1, 1, 0, 0, 1]) == field
    assert repr(field) == "Field(0x13)"


@pytest.mark.parametrize("poly,m", FIELDS)
def test_arithmetic_against_bit_serial_products(poly, m):
    field = rukot.Field(poly, m)
    order = 1 << m
    for a in range(order):
        for b in range(order):
            assert field.mul(a, b) == gf_mul(a, b, poly, m)
            assert field.add(a, b) == field.sub(a, b) == a ^ b
        if a:
            assert field.inv(a) == gf_inv(a, poly, m)
            assert field.exp(field.log(a)) == a
            assert field.div(a, a) == 1
    assert sorted(field.exp(e) for e in range(order - 1)) == list(range(1, order))


def test_non_primitive_polynomial_takes_smallest_primitive_alpha():
    field = rukot.Field(0x11B)
    assert field.alpha == 3
    assert len({field.exp(e) for e in range(255)}) == 255


@pytest.mark.parametrize(
    "call,error",
    [
        (lambda f: f.add(16, 1), rukot.OutOfRangeError),
        (lambda f: f.mul(1, 0x103), rukot.OutOfRangeError),
        (lambda f: f.mul(-1, 1), rukot.OutOfRangeError),
        (lambda f: f.div(1, 0), rukot.DivisionByZeroError),
        (lambda f: f.div(0, 0), ZeroDivisionError),
        (lambda f: f.inv(0), ZeroDivisionError),
        (lambda f: f.log(0), rukot.BadArgumentError),
        (lambda f: f.mul(1.0, 2), TypeError),
        (lambda f: f.mul("3", 2), TypeError),
        (lambda f: f.exp(None), TypeError),
    ],
)
def test_bad_element_arguments(call, error):
    with pytest.raises(error):
        call(rukot.Field(0x13))


def test_errors_are_value_errors_with_status():
    with pytest.raises(ValueError) as info:
        rukot.Field(0x13).add(16, 1)
    assert info.value.status == -7
    assert isinstance(info.value, rukot.RukotError)
    assert "not an element" in str(info.value)


@pytest.mark.parametrize(
    "poly,m,error",
    [
        (0x1FF, None, rukot.BadArgumentError),  # reducible: x + 1 divides it
        (0x13, 5, rukot.BadArgumentError),  # degree is not m
        (0x21D, None, rukot.OutOfRangeError),  # degree 9
        (1, None, rukot.OutOfRangeError),
        ([1, 2, 1], None, rukot.BadArgumentError),
        (-3, None, rukot.BadArgumentError),
        ("0x13", None, TypeError),
        (0x13, "4", TypeError),
    ],
)
def test_bad_fields(poly, m, error):
    with pytest.raises(error):
        rukot.Field(poly, m)


def brute_force_irreducible(bits):
    degree = bits.bit_length() - 1
    if degree < 1:
        return False

    def mod(a, b):
        while a.bit_length() >= b.bit_length():
            a ^= b << (a.bit_length() - b.bit_length())
        return a

    return all(mod(bits, d) for d in range(2, 1 << (degree // 2 + 1)) if d.bit_length() - 1 <= degree // 2)


def brute_force_primitive(bits):
    """Irreducible, and x of multiplicative order 2^degree - 1 modulo it."""
    degree = bits.bit_length() - 1
    if not brute_force_irreducible(bits):
        return False

    def times_x(a):
        a <<= 1
        return a ^ bits if a >> degree else a

    power = times_x(1)
    for exponent in range(1, (1 << degree)):
        if power == 1:
            return exponent == (1 << degree) - 1
        power = times_x(power)
    return False


def test_irreducible_and_primitive_against_brute_force():
    for bits in range(1, 1 << 10):
        assert rukot.Field.is_irreducible(bits) == brute_force_irreducible(bits), hex(bits)
        assert rukot.Field.is_primitive(bits) == brute_force_primitive(bits), hex(bits)
    # Degree 8: 30 irreducible polynomials, 16 of them primitive.
    degree8 = range(0x100, 0x200)
    assert sum(map(rukot.Field.is_irreducible, degree8)) == 30
    assert sum(map(rukot.Field.is_primitive, degree8)) == 16
    assert rukot.Field.is_primitive([1, 0, 1, 1, 1, 0, 0, 0, 1])
    for bits in [0x201B, 0x16801, 0x1100B]:  # degrees 13 and 16
        assert rukot.Field.is_primitive(bits) == brute_force_primitive(bits) is True
    assert rukot.Field.is_primitive((1 << 32) | (1 << 22) | 0b111)  # x^32 + x^22 + x^2 + x + 1
    assert not rukot.Field.is_primitive((1 << 32) | (1 << 22) | 0b111 | (1 << 5))
    with pytest.raises(rukot.BadArgumentError):
        rukot.Field.is_primitive(1 << 33 | 1)
    with pytest.raises(rukot.BadArgumentError):
        rukot.Field.is_irreducible([1, 2, 1])


@pytest.mark.parametrize("poly", [0x7, 0x13, 0x11D, 0x11B])
def test_array_operations_match_the_scalar_ones(poly):
    field = rukot.Field(poly)
    rng = np.random.default_rng(poly)
    a = rng.integers(0, field.order, size=(7, 9))
    b = rng.integers(1, field.order, size=9)  # broadcast along the rows
    e = rng.integers(-600, 600, size=(7, 9))
    for name, result, scalar in [
        ("mul", field.mul(a, b), lambda i, j: field.mul(int(a[i, j]), int(b[j]))),
        ("div", field.div(a, b), lambda i, j: field.div(int(a[i, j]), int(b[j]))),
        ("add", field.add(a.astype(np.uint8), b.tolist()), lambda i, j: field.add(int(a[i, j]), int(b[j]))),
        ("pow", field.pow(a + 1 - (a == field.order - 1), e), lambda i, j: field.pow(int(a[i, j] + 1 - (a[i, j] == field.order - 1)), int(e[i, j]))),
        ("exp", field.exp(e), lambda i, j: field.exp(int(e[i, j]))),
        ("inv", field.inv(a + (a == 0)), lambda i, j: field.inv(int(a[i, j] + (a[i, j] == 0)))),
        ("log", field.log(a + (a == 0)), lambda i, j: field.log(int(a[i, j] + (a[i, j] == 0)))),
    ]:
        assert result.dtype == np.uint8 and result.shape == (7, 9), name
        expected = [[scalar(i, j) for j in range(9)] for i in range(7)]
        assert result.tolist() == expected, name
    assert field.mul(np.array(3), 2).shape == ()


def test_array_faults_name_their_place():
    field = rukot.Field(0x13)
    with pytest.raises(rukot.OutOfRangeError, match="flat index 2 .value 16"):
        field.mul([1, 2, 16, 3], 1)
    with pytest.raises(rukot.DivisionByZeroError, match="flat index 1"):
        field.div([1, 2], [1, 0])
    with pytest.raises(rukot.DivisionByZeroError):
        field.pow([0, 1], -1)
    with pytest.raises(rukot.BadArgumentError, match="zero has no logarithm"):
        field.log(np.array([1, 0]))
    with pytest.raises(TypeError, match="integers"):
        field.mul(np.array([1.5]), 2)
    with pytest.raises(ValueError):
        field.mul(np.zeros((2, 3), int), np.zeros(4, int))  # shapes that do not broadcast


def test_zero_to_a_negative_power_raises():
    field = rukot.Field(0x11D)
    assert field.pow(0, 0) == 0 and field.pow(0, 5) == 0
    for e in (-1, -255, -(2**40)):
        with pytest.raises(ZeroDivisionError):
            field.pow(0, e)
