"""The compiled module's stub, plenvask/_plenvask.pyi, against the built
module, both ways: every name of one is a name of the other (module level
and in each class), and each function's, method's and property's
signature, as pybind11 writes it into the docstring, has the stub's
parameters in the stub's order, with its defaults, and the stub's types
(up to how the two spell them)."""

import ast
import pathlib
import re

import pytest

from plenvask import _plenvask

STUB = pathlib.Path(_plenvask.__file__).with_name("_plenvask.pyi")
TREE = ast.parse(STUB.read_text())
SIGNATURE = re.compile(r"^\w*\((.*)\) -> (.+)$")


def stub_names(body):
    """The names a stub's module or class body declares: its functions,
    classes and annotated variables."""
    names = {}
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = node
    return names


def module_names(owner, module_level):
    names = {name for name in vars(owner) if not name.startswith("_")}
    return names | ({"__version__"} if module_level else {"__init__"})


STUB_MODULE = stub_names(TREE.body)
CLASSES = sorted(name for name, node in STUB_MODULE.items() if isinstance(node, ast.ClassDef))


def test_the_stub_and_the_module_have_the_same_names():
    assert set(STUB_MODULE) == module_names(_plenvask, True)


@pytest.mark.parametrize("name", CLASSES)
def test_each_class_has_the_same_members(name):
    assert set(stub_names(STUB_MODULE[name].body)) == module_names(getattr(_plenvask, name), False)


def split_top_level(text):
    """text split at the commas outside brackets."""
    parts, depth, start = [], 0, 0
    for at, char in enumerate(text):
        if char in "[(":
            depth += 1
        elif char in "])":
            depth -= 1
        elif char == "," and depth == 0:
            parts.append(text[start:at].strip())
            start = at + 1
    tail = text[start:].strip()
    return parts + [tail] if tail else parts


def kind(type_text):
    """A type as both spellings can be compared: its outer type, lower case
    (List[float] and list[float] are list), arrays as ndarray, Optional
    kept; "*" for what pybind11 calls object or handle (any Python value)."""
    text = type_text.strip()
    inner = re.fullmatch(r"Optional\[(.*)\]", text)
    if inner:
        return f"Optional[{kind(inner.group(1))}]"
    if text in ("object", "handle") or text.startswith("Callable") or "|" in text:
        return "*"
    if text in ("numpy.ndarray", ) or text.startswith("npt.NDArray"):
        return "ndarray"
    head = re.split(r"[\[.]", text)[0].lower()
    return head if head != "plenvask" else text.rsplit(".", 1)[-1]


def same_kind(built, stubbed):
    return "*" in (built, stubbed) or built == stubbed


def pybind_signature(doc):
    """(parameters as (name, kind, has a default), return kind) from the
    first line of a docstring pybind11 wrote, self left out."""
    match = SIGNATURE.match(doc.splitlines()[0])
    assert match, doc
    parameters = []
    for part in split_top_level(match.group(1)):
        name, _, rest = part.partition(":")
        type_text, default, _ = rest.partition("=")
        if name.strip() not in ("self", "arg0"):
            parameters.append((name.strip(), kind(type_text), bool(default)))
    return parameters, kind(match.group(2))


def stub_signature(node):
    arguments = node.args.args
    defaults = [False] * (len(arguments) - len(node.args.defaults)) + [True] * len(
        node.args.defaults)
    parameters = [(a.arg, kind(ast.unparse(a.annotation)), has)
                  for a, has in zip(arguments, defaults) if a.arg != "self"]
    return parameters, kind(ast.unparse(node.returns))


def signature_cases():
    """(id, built object, stub node) of every function, method and property
    that both have (the names' tests tell those one of them lacks)."""
    cases = []
    for name, node in STUB_MODULE.items():
        built = getattr(_plenvask, name, None)
        if isinstance(node, ast.FunctionDef) and built is not None:
            cases.append((name, built, node))
        elif isinstance(node, ast.ClassDef) and built is not None:
            for member, method in stub_names(node.body).items():
                found = vars(built).get(member)
                if isinstance(found, property):
                    found = found.fget
                if found is not None:
                    cases.append((f"{name}.{member}", found, method))
    return cases


@pytest.mark.parametrize("built, node", [case[1:] for case in signature_cases()],
                         ids=[case[0] for case in signature_cases()])
def test_each_signature_is_the_modules(built, node):
    (built_parameters, built_return) = pybind_signature(built.__doc__)
    (stub_parameters, stub_return) = stub_signature(node)
    assert [(n, d) for n, _, d in built_parameters] == [(n, d) for n, _, d in stub_parameters]
    for (name, built_kind, _), (_, stub_kind, _) in zip(built_parameters, stub_parameters):
        assert same_kind(built_kind, stub_kind), name
    assert same_kind(built_return, stub_return)
