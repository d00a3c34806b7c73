import os
import random
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))

SEED = 20261224


@pytest.fixture
def rng(request):
    """A random source with a fixed seed, printed when the test fails."""
    seed = SEED + sum(map(ord, request.node.name))
    print(f"random seed {seed}")
    return random.Random(seed)
