package stack;

/** Stand-in of a protection domain. */
public final class Domain {
  final String name;

  Domain(String name) {
    this.name = name;
  }
}
