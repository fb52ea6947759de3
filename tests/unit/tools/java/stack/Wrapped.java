package stack;

/** Stand-in of PrivilegedActionException: carries a checked exception as its cause. */
public final class Wrapped extends Exception {
  public Wrapped(Exception cause) {
    super(null, cause);
  }
}
