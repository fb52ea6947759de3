package prog;

// checkcast and instanceof over classes, interfaces and arrays of each.
final class TypeChecks {
  interface Animal {}

  interface Pet extends Animal {}

  static class Dog implements Pet {}

  static class Puppy extends Dog {}

  static class Rock {}

  // Never checked here; its private and static come from the inner-class entry alone.
  private static final class Hidden {}

  static String[] names = {
    "null", "Object", "Dog", "Puppy", "Rock", "int[]", "Dog[]", "Pet[]", "Object[]", "int[][]",
    "String", "long[][][]"
  };

  static Object[] values() {
    return new Object[] {
      null, new Object(), new Dog(), new Puppy(), new Rock(), new int[1], new Dog[1], new Pet[1],
      new Object[1], new int[1][1], "text", new long[1][1][1]
    };
  }

  static int main() {
    Object[] values = values();
    for (int k = 0; k < values.length; k++) {
      Object v = values[k];
      Out.print(names[k]);
      Out.print(' ');
      Out.print(v instanceof Object);
      Out.print(v instanceof Animal);
      Out.print(v instanceof Pet);
      Out.print(v instanceof Dog);
      Out.print(v instanceof Puppy);
      Out.print(' ');
      Out.print(v instanceof Object[]);
      Out.print(v instanceof Animal[]);
      Out.print(v instanceof Dog[]);
      Out.print(v instanceof int[]);
      Out.print(v instanceof Object[][]);
      Out.print(v instanceof Cloneable);
      Out.print(v instanceof java.io.Serializable);
      Out.print(v instanceof Comparable);
      Out.println();
    }
    for (int k = 0; k < values.length; k++) {
      Out.print(names[k]);
      Out.print(' ');
      Out.print(cast(k, values[k]));
      Out.println();
    }
    return 0;
  }

  // Each cast that succeeds adds its bit.
  static int cast(int k, Object v) {
    int bits = 0;
    try {
      Pet p = (Pet) v;
      bits |= 1;
      Dog[] d = (Dog[]) v;
      bits |= 2;
    } catch (ClassCastException e) {
      Out.caught(names[k], e);
    }
    try {
      Object[] a = (Object[]) v;
      bits |= 4;
      Cloneable c = (Cloneable) v;
      bits |= 8;
    } catch (ClassCastException e) {
      Out.caught(names[k], e);
    }
    return bits;
  }
}
