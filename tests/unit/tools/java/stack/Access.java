package stack;

/**
 * Access-control scenarios. Outer, Inner and Access have domains; Probe has none. Each scenario
 * answers 0 when the context that the innermost code saw is the one expected, else a code that
 * names the first difference (see check).
 */
public final class Access {
  static final Domain OUTER = new Domain("outer");
  static final Domain INNER = new Domain("inner");
  static final Domain ACCESS = new Domain("access");
  static int[] indices = new int[4];

  public static void setUp() {
    Probe.setDomain(Outer.class, OUTER);
    Probe.setDomain(Inner.class, INNER);
    Probe.setDomain(Access.class, ACCESS);
  }

  /** 1 no context, 2 length, 10 + i domain i, 3 privileged flag, 4 privileged context. */
  static int check(Context seen, Domain[] domains, boolean privileged, Context context) {
    if (seen == null) return 1;
    if (seen.domains.length != domains.length) return 2;
    for (int i = 0; i < domains.length; i++) if (seen.domains[i] != domains[i]) return 10 + i;
    if (seen.privileged != privileged) return 3;
    return seen.privilegedContext == context ? 0 : 4;
  }

  public static int plain() {
    return check(Outer.callInner(), new Domain[] {INNER, OUTER, ACCESS}, false, null);
  }

  /** The walk ends at the caller of doPrivileged, whose domain counts. */
  public static int privileged() {
    return check(Outer.privileged(null), new Domain[] {INNER, OUTER}, true, null);
  }

  public static int privilegedWithContext() {
    Context given = new Context(null, false);
    int code = check(Outer.privileged(given), new Domain[] {INNER, OUTER}, true, given);
    return code != 0 ? code : Probe.privilegedIndex() == -1 ? 0 : 5;
  }

  /** privilegedIndex before, inside two nested contexts, and after. */
  public static int[] nested() {
    indices[0] = Probe.privilegedIndex();
    Probe.doPrivileged(new Nest(new Context(null, false)), new Context(null, false), false);
    indices[3] = Probe.privilegedIndex();
    return indices;
  }

  public static Object wrapped(int kind) {
    return Probe.doPrivileged(new Thrower(kind), null, true);
  }

  public static Object noAction() {
    return Probe.doPrivileged(null, null, false);
  }
}

class Outer {
  static Context callInner() {
    return Inner.snapshot();
  }

  static Context privileged(Context context) {
    return (Context) Probe.doPrivileged(new Inner(), context, false);
  }
}

class Inner implements Action {
  static Context snapshot() {
    return Probe.stackContext();
  }

  public Object run() {
    return Probe.stackContext();
  }
}

class Nest implements Action {
  final Context second;

  Nest(Context second) {
    this.second = second;
  }

  public Object run() {
    Access.indices[1] = Probe.privilegedIndex();
    Probe.doPrivileged(new Mark(), second, false);
    return null;
  }
}

class Mark implements Action {
  public Object run() {
    Access.indices[2] = Probe.privilegedIndex();
    return null;
  }
}

class Checked extends Exception {}

class Thrower implements ExceptionAction {
  final int kind;

  Thrower(int kind) {
    this.kind = kind;
  }

  public Object run() throws Exception {
    if (kind == 1) throw new Checked();
    if (kind == 2) throw new IllegalStateException();
    if (kind == 3) throw new InternalError();
    return "done";
  }
}
