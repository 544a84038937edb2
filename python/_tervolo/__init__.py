"""Private support package of the Tervolo module: its SDK libraries, device data and the
pure-Python extras (Pythonic proxies, logging bridge, settings files, command line).

Kept import-light: ``import Tervolo`` loads only what it installs at once; everything else is
imported when first used."""
