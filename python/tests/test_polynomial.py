import pytest

import rukot
from reference import normalise, poly_divmod, poly_mul, poly_value

FIELDS = [(0x13, 4), (0x11D, 8), (0x25, 5)]


def random_poly(rng, order, degree):
    return [rng.randrange(order) for _ in range(degree)] + [rng.randrange(1, order)]


@pytest.mark.parametrize("poly,m", FIELDS)
def test_arithmetic_against_schoolbook_reference(rng, poly, m):
    field = rukot.Field(poly)
    order = 1 << m
    for _ in range(60):
        a = random_poly(rng, order, rng.randrange(0, 12))
        b = random_poly(rng, order, rng.randrange(0, 8))
        pa, pb = rukot.Polynomial(field, a), rukot.Polynomial(field, b)
        assert (pa * pb).to_list() == poly_mul(a, b, poly, m)
        assert (pa + pb).to_list() == (pa - pb).to_list()
        assert (pa + pa).to_list() == [0]
        quotient, remainder = divmod(pa, pb)
        assert (quotient.to_list(), remainder.to_list()) == poly_divmod(a, b, poly, m)
        assert (pa // pb, pa % pb) == (quotient, remainder)
        assert quotient * pb + remainder == pa
        x = rng.randrange(order)
        assert pa(x) == poly_value(a, x, poly, m)
        derived = [a[i] if i % 2 else 0 for i in range(1, len(a))] or [0]
        assert pa.derivative().to_list() == normalise(derived)
        assert (pa << 3).to_list() == normalise([0, 0, 0] + a) and (pa << 3) >> 3 == pa


def test_gcd_and_roots(rng):
    field = rukot.Field(0x11D)
    for _ in range(30):
        roots = sorted(rng.sample(range(1, 256), rng.randrange(1, 6)))
        linear = [rukot.Polynomial(field, [r, 1]) for r in roots]
        product = rukot.Polynomial(field, [1])
        for factor in linear:
            product = product * factor
        assert product.roots() == roots
        common = product.gcd(linear[0] * rukot.Polynomial(field, [rng.randrange(1, 256), 0, 1]))
        assert common.degree >= 1
        assert (product % common).to_list() == [0]
        assert common(roots[0]) == 0


def test_worked_polynomial_in_gf16():
    field = rukot.Field(0x13)
    p = rukot.Polynomial(field, [1, 2, 3, 0, 0])
    assert p.degree == 2 and len(p) == 3 and p[1] == 2 and p[7] == 0
    assert repr(p) == "Polynomial(Field(0x13), [1, 2, 3])"
    assert (p * p).to_list() == [1, 0, 4, 0, 5]
    assert p.roots() == [1, 14]
    assert not rukot.Polynomial(field) and rukot.Polynomial(field).degree == 0
    assert rukot.Polynomial.from_list(field, [5]) == rukot.Polynomial(field, [5])


def test_polynomial_errors():
    gf16, gf256 = rukot.Field(0x13), rukot.Field(0x11D)
    p = rukot.Polynomial(gf16, [1, 2])
    with pytest.raises(rukot.OutOfRangeError):
        rukot.Polynomial(gf16, [1, 16])
    with pytest.raises(TypeError):
        rukot.Polynomial(gf16, "12")
    with pytest.raises(TypeError):
        rukot.Polynomial(gf16, [1.5])
    with pytest.raises(rukot.BadArgumentError):
        p + rukot.Polynomial(gf256, [1])
    with pytest.raises(ZeroDivisionError):
        divmod(p, rukot.Polynomial(gf16, [0]))
    with pytest.raises(ZeroDivisionError):
        p % rukot.Polynomial(gf16)
    with pytest.raises(rukot.NegativeShiftError):
        p << -1
    with pytest.raises(rukot.OutOfRangeError):
        p(16)
    with pytest.raises(TypeError):
        p + 1
    with pytest.raises(IndexError):
        p[-1]
    with pytest.raises(rukot.NoRoomError, match="degree up to 255"):
        (p << 300).gcd(p)
