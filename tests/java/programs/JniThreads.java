import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;

/** Native threads attached to the VM, and a library loaded under a URLClassLoader. */
public class JniThreads {
  static final ThreadLocal<String> LOCAL = new ThreadLocal<>();
  static Thread firstAttached;

  /** Attaches a new native thread, calls onAttached twice through two attachments. */
  static native String attachCycle(boolean standard);

  /** Detaching from a native called by Java code: refused. */
  static native int detachFromJava();

  /** Runs on an attached thread, called through FindClass from a thread without a Java frame. */
  static String onAttached() {
    Thread t = Thread.currentThread();
    String inherited = LOCAL.get();
    LOCAL.set("set by " + t.getName());
    String first = "";
    if (firstAttached == null) {
      firstAttached = t;
    } else {
      first = ", first thread alive " + firstAttached.isAlive() + ", same thread "
          + (firstAttached == t);
    }
    return "daemon " + t.isDaemon() + ", alive " + t.isAlive() + ", local " + inherited
        + ", detach from Java " + detachFromJava() + first;
  }

  static String onAttachedNamed() {
    return "name " + Thread.currentThread().getName() + ", " + onAttached();
  }

  public static void main(String[] args) throws Exception {
    System.loadLibrary("jnichecks");
    boolean standard = args.length > 1 && args[1].equals("standard");
    System.out.print(attachCycle(standard));

    URL[] path = {new File(args[0]).toURI().toURL()};
    URLClassLoader loader = new URLClassLoader(path, JniThreads.class.getClassLoader());
    Class<?> user = Class.forName("OnLoadUser", true, loader);
    System.out.println("JNI_OnLoad: " + user.getMethod("report").invoke(null));
  }
}
