package cls;

// Package-private: its array classes are not public either.
class Internal {
}
