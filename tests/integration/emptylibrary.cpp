// A library that exports nothing: the stand-in of a library a broken installation left unusable.
