"""Plain bit-serial arithmetic and schoolbook polynomials, independent of the
library, as the oracle of the tests."""


def gf_mul(a, b, poly, m):
    product = 0
    while b:
        if b & 1:
            product ^= a
        b >>= 1
        a <<= 1
        if a >> m:
            a ^= poly
    return product


def gf_inv(a, poly, m):
    for candidate in range(1, 1 << m):
        if gf_mul(a, candidate, poly, m) == 1:
            return candidate
    raise ZeroDivisionError


def normalise(p):
    p = list(p)
    while len(p) > 1 and p[-1] == 0:
        p.pop()
    return p or [0]


def poly_mul(a, b, poly, m):
    product = [0] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            product[i + j] ^= gf_mul(x, y, poly, m)
    return normalise(product)


def poly_divmod(a, b, poly, m):
    a, b = normalise(a), normalise(b)
    remainder = list(a)
    quotient = [0] * max(1, len(a) - len(b) + 1)
    inverse = gf_inv(b[-1], poly, m)
    for shift in range(len(a) - len(b), -1, -1):
        factor = gf_mul(remainder[shift + len(b) - 1], inverse, poly, m)
        quotient[shift] = factor
        for i, y in enumerate(b):
            remainder[shift + i] ^= gf_mul(factor, y, poly, m)
    return normalise(quotient), normalise(remainder[: max(1, len(b) - 1)])


def poly_value(p, x, poly, m):
    value = 0
    for coeff in reversed(p):
        value = gf_mul(value, x, poly, m) ^ coeff
    return value


def rs_parity(message, parity, poly=0x11D, m=8, first_root=1, alpha=2):
    """Parity bytes of a systematic code with generator
    (x + r)(x + r alpha)...; highest-degree coefficient first."""
    generator = [1]
    root = first_root
    for _ in range(parity):
        generator = poly_mul(generator, [root, 1], poly, m)
        root = gf_mul(root, alpha, poly, m)
    # Long division of message * x^parity by the generator, highest first.
    remainder = list(message) + [0] * parity
    top = generator[::-1]
    for i in range(len(message)):
        factor = remainder[i]
        if factor:
            for j in range(1, parity + 1):
                remainder[i + j] ^= gf_mul(factor, top[j], poly, m)
    return bytes(remainder[len(message) :])
