"""The docstring generator: which comment belongs to which declaration, what SWIG never sees,
comments inherited from the declaration a method overrides, and the layout of the text."""
import sys
import textwrap
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "docstrings"))
import generate_docstrings  # noqa: E402

HEADER = textwrap.dedent("""\
    // File comment: belongs to nothing.
    #pragma once
    namespace Corvane {

    class CORVANE_API IThing {
    public:
        virtual ~IThing() {}
        // Waits for the next item.
        //
        // Second paragraph.
        // @throws CORVANE_ERR_TIMEOUT when nothing comes.
        // @see Start, Stop
        // @param timeout  Milliseconds to wait;
        //     0 returns at once.
        // @param index  Which queue.
        // @return The item.
        virtual int Next(uint64_t timeout = 100, int index = 0) const = 0;
        // Not documented below: a blank line separates it.

        virtual void Loose() = 0;
    #ifndef SWIG
        // Hidden from SWIG.
        virtual void Hidden() = 0;
    #else
        // Seen by SWIG.
        virtual void Seen() = 0;
    #endif
        // A member.
        int count;
    private:
        // Private: never documented.
        void Secret();
    };

    class CORVANE_API Thing : public IThing {
    public:
        int Next(uint64_t timeout = 100, int index = 0) const override;
        void Loose() override;
        // Inline body.
        bool Ready() const { if (count) { return true; } return false; }
        void Plain();
        // Parameterless static functions keep SWIG's one-line docstring.
        static int Count();
        // So do parameterless constructors.
        Thing();
    };

    }  // namespace Corvane
""")


@pytest.fixture(scope="module")
def features(tmp_path_factory):
    include = tmp_path_factory.mktemp("include")
    (include / "Thing.h").write_text(HEADER)
    text, _ = generate_docstrings.build(include)
    found = {}
    for line in text.split('%feature("docstring") ')[1:]:
        name, _, rest = line.partition(" ")
        found[name] = rest.rsplit('";', 1)[0][1:].replace('\\"', '"')
    return found


@pytest.mark.parametrize("name, documented", [
    ("Corvane::IThing::Next", True), ("Corvane::Thing::Next", True),    # inherited by the override
    ("Corvane::IThing::Loose", False), ("Corvane::Thing::Loose", False),
    ("Corvane::IThing::Hidden", False), ("Corvane::IThing::Seen", True),
    ("Corvane::IThing::count", True), ("Corvane::IThing::Secret", False),
    ("Corvane::Thing::Ready", True), ("Corvane::Thing::Plain", False),
    ("Corvane::IThing::~IThing", False), ("Corvane::Thing::Count", False), ("Corvane::Thing::Thing", False),
])
def test_which_declarations_get_a_docstring(features, name, documented):
    assert (name in features) == documented


def test_layout_of_a_documented_method(features):
    assert features["Corvane::Thing::Next"] == textwrap.dedent("""\
        int
        Corvane::Thing::Next(uint64_t timeout = 100, int index = 0) const

        Waits for the next item.

        Second paragraph.

        Raises CORVANE_ERR_TIMEOUT when nothing comes.

        See:   Start
        See:   Stop

        Parameters:
        -----------
        timeout:  Milliseconds to wait; 0 returns at once.

        index:  Which queue.

        Returns:  The item.
        """)


def test_members_and_inline_bodies(features):
    assert features["Corvane::IThing::count"] == "int\nCorvane::IThing::count\n\nA member.\n"
    assert features["Corvane::Thing::Ready"].startswith("bool\nCorvane::Thing::Ready() const\n\nInline body.")


def test_every_sdk_class_method_with_a_comment_is_emitted():
    # The SDK headers themselves: the main entry points carry documentation.
    text, documented = generate_docstrings.build(ROOT / "sdk" / "include")
    for name in ("Corvane::CameraBase::GetNextImage", "Corvane::System::GetCameras",
                 "Corvane::ImageList::Save", "Corvane::GenApi::IInteger::SetValue"):
        assert f'%feature("docstring") {name} ' in text
    assert documented > 300
