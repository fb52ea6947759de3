package user;

import stack.Probe;

/** Stands for a reflection accessor that the class library generates under a user loader. */
public class GeneratedAccessor extends stack.AccessorBase {
  public static Object latest() {
    return Probe.latestUserLoader();
  }
}
