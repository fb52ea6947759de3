import java.io.FileInputStream;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.lang.reflect.Array;

// Stack traces of exceptions thrown inside natives (the VM's own, JNI natives called from warm
// sites and through a synchronized native, the class library's), and JNI lookups that run out
// of native stack.
public class NativeFrames implements NativeFramesGreeter {
  static native void throwNew();

  static synchronized native void throwNewSynchronized();

  static native int nest(int kind, int depth);

  static native void unbound();

  static class NotCloneable {
    Object copy() throws CloneNotSupportedException {
      return clone();
    }
  }

  static int deepest;
  int instanceField;

  void instanceMethod() {}

  static int nestBack(int kind, int depth) {
    deepest = depth;
    return nest(kind, depth);
  }

  static String frame(StackTraceElement e) {
    return e.getClassName() + "." + e.getMethodName();
  }

  // The trace as getStackTrace gives it, checked against what printStackTrace prints.
  static String describe(Throwable t) {
    StackTraceElement[] trace = t.getStackTrace();
    StringBuilder natives = new StringBuilder();
    String own = null;
    int nativeCount = 0;
    for (StackTraceElement e : trace) {
      if (e.isNativeMethod()) {
        natives.append(' ').append(frame(e));
        nativeCount++;
        if (e.getLineNumber() != -2) natives.append(" (line ").append(e.getLineNumber()).append(')');
      }
      if (own == null && e.getClassName().startsWith("NativeFrames")) own = e.getMethodName();
    }
    StringWriter printed = new StringWriter();
    t.printStackTrace(new PrintWriter(printed));
    int atLines = 0;
    int nativeLines = 0;
    for (String line : printed.toString().split("\n")) {
      if (!line.startsWith("\tat ")) continue;
      atLines++;
      if (line.endsWith("(Native Method)")) nativeLines++;
    }
    String top = trace.length == 0 ? "none" : trace[0].isNativeMethod() ? frame(trace[0]) : "java";
    String printedText =
        atLines == trace.length && nativeLines == nativeCount
            ? ""
            : "; printed " + atLines + " frames, " + nativeLines + " native";
    return t.getClass().getName() + "; top " + top + "; natives" + natives + "; first own " + own
        + printedText;
  }

  interface Case {
    void run() throws Exception;
  }

  static void check(String name, Case c) {
    try {
      c.run();
      System.out.println(name + ": no exception");
    } catch (Throwable t) {
      System.out.println(name + ": " + describe(t));
    }
  }

  // Another thread's trace while it waits in Object.wait.
  static void waiting() throws Exception {
    Object lock = new Object();
    Thread waiter = new Thread(() -> {
      synchronized (lock) {
        try {
          lock.wait();
        } catch (InterruptedException e) {
        }
      }
    });
    waiter.start();
    while (waiter.getState() != Thread.State.WAITING) Thread.sleep(1);
    StackTraceElement top = waiter.getStackTrace()[0];
    System.out.println("another thread, waiting: top " + frame(top)
        + (top.isNativeMethod() ? " (native)" : ""));
    waiter.interrupt();
    waiter.join();
  }

  static Throwable kept;

  static void refill() {
    kept.fillInStackTrace();
  }

  public static void main(String[] args) throws Exception {
    System.loadLibrary("nativecalls");
    int[] ints = new int[4];
    Case copyNull = () -> System.arraycopy(null, 0, ints, 0, 1);
    for (int i = 0; i < 3; i++) check("arraycopy of null", copyNull);
    check("arraycopy out of bounds", () -> System.arraycopy(ints, 2, ints, 0, 3));
    check("arraycopy of mismatched arrays", () -> System.arraycopy(ints, 0, new long[4], 0, 1));
    check("negative array size", () -> Array.newInstance(int.class, -1));
    check("clone of an object that is not Cloneable", () -> new NotCloneable().copy());
    check("wait with a negative timeout", () -> {
      Object o = new Object();
      synchronized (o) {
        o.wait(-1);
      }
    });
    check("JNI ThrowNew", NativeFrames::throwNew);
    for (int i = 0; i < 3; i++) check("JNI ThrowNew, warm", NativeFrames::throwNew);
    check("JNI ThrowNew, synchronized native", NativeFrames::throwNewSynchronized);
    check("a native no library binds", NativeFrames::unbound);
    check("Class.forName of a missing class", () -> Class.forName("NoSuchClassHere"));
    check("opening a missing file", () -> new FileInputStream("/nonexistent/file").close());
    kept = new Throwable();
    refill();
    System.out.println("filled in again: " + describe(kept) + ", top " + frame(kept.getStackTrace()[0]));
    waiting();

    String[] kinds = {"GetStaticMethodID", "GetMethodID", "GetMethodID of a default method",
        "GetFieldID", "GetStaticFieldID", "FindClass"};
    for (int kind = 0; kind < kinds.length; kind++) {
      deepest = 0;
      try {
        nest(kind, 0);
        System.out.println(kinds[kind] + ": no exception");
      } catch (Throwable t) {
        System.out.println(kinds[kind] + " nested to the end of the stack: " + t.getClass().getName()
            + (deepest > 3 ? "" : ", only " + deepest + " deep"));
      }
    }
  }
}

interface NativeFramesGreeter {
  default void greet() {}
}
