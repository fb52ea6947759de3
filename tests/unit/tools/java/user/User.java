package user;

import stack.Probe;

/** Defined by a class loader of the test's own. */
public class User {
  public static Object current() {
    return Probe.currentLoader();
  }

  public static Object latest() {
    return Probe.latestUserLoader();
  }
}
