"""Rewrites the prototype lists of the generated wrapper so that a typed enumeration's class is
spelt as the SDK's own messages spell it, 'Corvane::GenApi::IEnumerationT< AcquisitionModeEnums >',
without the namespace the generator adds to the template argument. Only prototype lines (four
blanks, then the qualified signature) change; argument types inside them keep their spelling.

usage: spell_enumeration_prototypes.py <wrapper.cxx>   (rewritten in place)
"""
import os
import re
import sys

PROTOTYPE = re.compile(r'(?m)^(\s*"    Corvane::GenApi::IEnumerationT< )Corvane::(\w+ >::)')


def main(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text, count = PROTOTYPE.subn(r"\1\2", text)
    if count == 0:
        sys.exit(f"{path}: no typed enumeration prototypes found")
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main(sys.argv[1])
