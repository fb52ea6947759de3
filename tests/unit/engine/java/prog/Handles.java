package prog;

// Stand-ins for the java.lang.invoke classes that the method-handle code reads (a MemberName, a
// MethodType, a handle with its form, a call site) and for the upcalls of MethodHandleNatives,
// with the targets that resolution searches: inherited defaults, inherited constants, statics.
class Handles {
  static final class Member {
    Class<?> clazz;
    String name;
    Object type;
    int flags;
    Object feature;
  }

  static final class MType {
    Class<?> rtype;
    Class<?>[] ptypes;
  }

  static final class Form {
    Member vmentry;
  }

  static final class Site {
    Handle target;
  }

  static class Handle {
    Form form;

    final native Object invokeExact(Object... args);

    final native Object invokeBasic(Object... args);

    static native Object linkToStatic(Object... args);

    static native Object linkToVirtual(Object... args);

    static native Object linkToInterface(Object... args);
  }

  static int links;

  static native Member resolve(Member m, Class<?> caller);

  static MType findMethodHandleType(Class<?> rtype, Class<?>[] ptypes) {
    MType t = new MType();
    t.rtype = rtype;
    t.ptypes = ptypes;
    return t;
  }

  // Links every invoke to Base.echo and hands back an appendix.
  static Member linkMethod(
      Class<?> caller, int kind, Class<?> defc, String name, Object type, Object[] appendix) {
    links++;
    Member m = new Member();
    m.clazz = Base.class;
    m.name = "echo";
    m.type = findMethodHandleType(Object.class, new Class<?>[] {Object.class});
    m.flags = 6 << 24;
    appendix[0] = "appendix";
    return resolve(m, null);
  }

  static Handle linkMethodHandleConstant(
      Class<?> caller, int kind, Class<?> defc, String name, Object type) {
    return new Handle();
  }

  // Call site "fail" throws a LinkageError, "iae" another exception (names are interned, so ==
  // compares them); the others link to
  // Base.echo with the static arguments as the appendix.
  static Member linkCallSite(
      Object caller, Object bsm, Object name, Object type, Object args, Object[] appendix) {
    if (name == "fail") throw new NoClassDefFoundError("fail");
    if (name == "iae") throw new IllegalArgumentException("iae");
    appendix[0] = args;
    return linkMethod(null, 0, null, null, null, new Object[1]);
  }

  static Object call(Handle h) {
    return h.invokeExact(1, 2);
  }

  interface Coll {
    default int size2() {
      return 2;
    }
  }

  interface Lst extends Coll {}

  // Counted leaves count() to its subclasses: an instance of it has no implementation.
  interface Countable {
    int count();
  }

  abstract static class Counted implements Countable {
    abstract int tally();
  }

  interface Konst {
    int C = 5;
  }

  static class Base {
    static int counter;
    int f;

    static int twice(int x) {
      return 2 * x;
    }

    static Object echo(Object x) {
      return x;
    }

    int virt() {
      return 1;
    }

    private int secret() {
      return 3;
    }
  }

  static class Sub extends Base implements Konst {
    int virt() {
      return 2;
    }
  }
}
