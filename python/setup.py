"""Builds the extension with the library's sources compiled into it.

An installed package cannot rely on the library being installed, so the
library's object code goes into the extension itself, and a version script
keeps every symbol but the module's entry point local: the extension exports
no C function of the library."""

import glob
import os

import pybind11
from pybind11.setup_helpers import ParallelCompile
from setuptools import Extension, setup

# The sources of the one extension compile side by side, six at a time
# unless RUKOT_BUILD_JOBS says otherwise.
ParallelCompile("RUKOT_BUILD_JOBS", default=6).install()

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def sources_under(*patterns):
    # setuptools takes source paths relative to this file's folder only.
    paths = (path for pattern in patterns for path in glob.glob(os.path.join(ROOT, pattern)))
    return sorted(os.path.relpath(path, HERE).replace(os.sep, "/") for path in paths)


library_sources = sources_under(
    "src/frame/*.cpp", "src/gf/*.cpp", "src/poly/*.cpp", "src/rs/*.cpp", "src/rs/plain/*.cpp",
    "src/rs/kernels/*/*.cpp", "src/rs/kernels/x86/gfni/*.cpp",
    "rukcore/src/rukcore.cpp",
)
binding_sources = sources_under("python/src/*.cpp")

extension = Extension(
    "rukot._rukot",
    sources=binding_sources + library_sources,
    include_dirs=[
        pybind11.get_include(),
        os.path.join(ROOT, "include"),
        os.path.join(ROOT, "src"),
        os.path.join(ROOT, "rukcore", "include"),
    ],
    language="c++",
    extra_compile_args=["-std=c++20", "-O3", "-fvisibility=hidden", "-fvisibility-inlines-hidden"],
    extra_link_args=["-Wl,--version-script=" + os.path.join(HERE, "src", "module.map")],
)

setup(ext_modules=[extension])
