import ast
import os

import rukot

STUBS = os.path.join(os.path.dirname(__file__), "..", "rukot", "__init__.pyi")


def stub_names():
    tree = ast.parse(open(STUBS).read())
    names = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names[node.name] = {
                item.name if isinstance(item, ast.FunctionDef) else item.target.id
                for item in node.body
                if isinstance(item, (ast.FunctionDef, ast.AnnAssign))
            }
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = set()
    return names


def test_stubs_name_everything_the_module_exports():
    names = stub_names()
    assert set(rukot.__all__) == {name for name in names if not name.startswith("_")}
    for name, members in names.items():
        value = getattr(rukot, name)
        public = {m for m in dir(value) if not m.startswith("_")} if isinstance(value, type) else set()
        if isinstance(value, type) and issubclass(value, BaseException):
            public = {m for m in public if m not in dir(BaseException)}
        if isinstance(value, type) and issubclass(value, tuple):
            public -= {"count", "index"}
        assert public <= members, f"{name}: {sorted(public - members)} missing from the stubs"
        assert {m for m in members if not m.startswith("_")} <= public | {"status", "word", "result"}, name
