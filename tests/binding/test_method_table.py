"""The module's method table: its size and the number of entries of each name form, and the
per-class entries behind those numbers (which classes have a destructor, which operators, which
are registered)."""
import re

import _Tervolo
import pytest

OPERATORS = ("__call__", "__eq__", "__ref__", "__nonzero__", "__deref__", "__ne__", "__len__", "__getitem__",
             "__lt__", "__gt__", "__lshift__", "__rshift__", "__repr__")
# Entries per name form, and the size of the whole table.
FORM_COUNTS = {
    "new_": 95, "delete_": 120, "disown_": 15, "_swigregister": 352, "_get/_set": 3177,
    "__call__": 221, "__eq__": 25, "__ref__": 24, "__nonzero__": 21, "__deref__": 21, "__ne__": 19,
    "__len__": 5, "__getitem__": 5, "__lt__": 1, "__gt__": 1, "__lshift__": 1, "__rshift__": 1, "__repr__": 1,
    "method": 2187, "all": 6292,
}

ENUM_TEXT_CLASSES = ["ESignClass", "EEndianessClass", "ERepresentationClass", "EVisibilityClass",
                     "EAccessModeClass", "ECachingModeClass", "ENameSpaceClass", "EYesNoClass",
                     "EStandardNameSpaceClass", "ESlopeClass", "EDisplayNotationClass", "EInputDirectionClass",
                     "EGenApiSchemaVersionClass"]
# What each class's own area fixes about single entries, as (entry, whether it exists). Where a
# form's count is off, the classes of the entries that disagree are named.
ENTRIES = [
    # Static namespaces: a constructor and class-level text conversions, no destructor.
    *[(f"delete_{name}", False) for name in ENUM_TEXT_CLASSES],
    *[(f"new_{name}", True) for name in ENUM_TEXT_CLASSES],
    # The version record has no destructor entry; strings and lists do.
    ("delete_Version_t", False), ("new_Version_t", True), ("delete_gcstring", True), ("delete_node_vector", True),
    ("delete_int64_autovector_t", True),
    # The float pointer is destroyed through its template base.
    ("delete_CFloatPtr", False), ("delete__SWIG_CFltPtr", True), ("delete_CIntegerPtr", True),
    ("new_CFloatPtr", True), ("CFloatPtr_swigregister", True),
    # Utility classes with static operations only still have their destructor.
    ("delete_ImageUtility", True), ("delete_ImageUtilityCCM", True),
    # Node interfaces and typed enumerations are never destroyed from Python.
    ("delete_INode", False), ("delete_IEnumerationT_AcquisitionModeEnums", False),
    ("delete_IPersistScript", False), ("delete_IImageEventHandler", True), ("delete_EventHandler", True),
    # The node's own callback type is no Python class: only the binding's NodeCallback is.
    ("CNodeCallback_swigregister", False), ("delete_CNodeCallback", False), ("CNodeCallback_Destroy", False),
    ("NodeCallback_swigregister", True), ("delete_NodeCallback", True),
    # Operators of the node classes: Node compares with the null value as INode does; the boolean
    # node has no call operator of its own.
    ("Node___eq__", True), ("Node___ne__", True), ("INode___eq__", True),
    ("BooleanNode___call__", False), ("IBoolean___call__", True), ("IntegerNode___call__", True),
    # Image reaches the statistics through the IImage entries only.
    ("Image_CalculateStatistics", False), ("IImage_CalculateStatistics", True),
    ("_SWIG_ImgPtr_CalculateStatistics", True), ("Image_GetNDArray", False),
]


def entries():
    return [name for name, value in vars(_Tervolo).items() if type(value).__name__ == "builtin_function_or_method"]


def form_of(name):
    for prefix in ("new_", "delete_", "disown_"):
        if name.startswith(prefix):
            return prefix
    if name.endswith("_swigregister"):
        return "_swigregister"
    for operator in OPERATORS:
        if name == operator or name.endswith("_" + operator):
            return operator
    if name.endswith(("_get", "_set")):
        return "_get/_set"
    return "method"


def class_of(entry):
    form = form_of(entry)
    if form in ("new_", "delete_", "disown_"):
        return entry[len(form):]
    if form == "_swigregister":
        return entry[:-len(form)]
    if form in OPERATORS:
        return entry[:-len(form) - 1]
    return entry.rsplit("_", 1)[0]


def test_entry_names_are_unique():
    names = entries()
    assert len(names) == len(set(names))


@pytest.mark.parametrize("form", FORM_COUNTS)
def test_entries_per_name_form(form):
    names = entries()
    counted = len(names) if form == "all" else sum(1 for name in names if form_of(name) == form)
    present = set(names)
    differing = sorted({class_of(entry) for entry, exists in ENTRIES
                        if (entry in present) != exists and form in ("all", form_of(entry))})
    assert counted == FORM_COUNTS[form], f"{form}: {counted} entries, expected {FORM_COUNTS[form]}; differing: {differing}"


@pytest.mark.parametrize("entry, exists", ENTRIES)
def test_class_entries(entry, exists):
    assert hasattr(_Tervolo, entry) == exists
