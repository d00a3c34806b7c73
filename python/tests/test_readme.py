"""The README's Python session, statement by statement: each must give the
output shown under it (an exception as "module.Name: message")."""

import os

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def session():
    text = open(README, encoding="utf-8").read()
    block = text[text.index("```pycon") + len("```pycon") :]
    lines = block[: block.index("```")].strip("\n").split("\n")
    steps = []
    for line in lines:
        if line.startswith(">>> "):
            steps.append((line[4:], []))
        elif steps:
            steps[-1][1].append(line)
    return [(statement, "\n".join(output)) for statement, output in steps]


def run(statement, names):
    try:
        try:
            value = eval(compile(statement, "README", "eval"), names)
            return "" if value is None else repr(value)
        except SyntaxError:
            exec(compile(statement, "README", "exec"), names)
            return ""
    except Exception as error:
        module = type(error).__module__
        name = type(error).__name__ if module == "builtins" else f"{module}.{type(error).__name__}"
        return f"{name}: {error}"


def test_the_readme_session_gives_what_it_shows():
    names = {}
    steps = session()
    assert steps, "no Python session in the README"
    for statement, expected in steps:
        assert run(statement, names) == expected, statement
