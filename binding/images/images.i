// Image objects, the NumPy image bridge and image lists.
