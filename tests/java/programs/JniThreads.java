import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;

/** Native threads attached to the VM, and a library loaded under a URLClassLoader. */
public class JniThreads {
  static final ThreadLocal<String> LOCAL = new ThreadLocal<>();
  static Thread firstAttached;
  static Thread holder;
  static Thread locker;
  static Thread joiner;
  static volatile String lockerSaw = "nothing";
  static volatile String joinerSaw = "nothing";

  /** Attaches a new native thread, calls onAttached twice through two attachments. */
  static native String attachCycle(boolean standard);

  /** Detaching from a native called by Java code: refused. */
  static native int detachFromJava();

  /**
   * Attaches a native thread in group that enters lock's monitor, calls holding, then detaches
   * with the monitor held and an exception pending.
   */
  static native String holdAndDetach(Object lock, ThreadGroup group);

  /** Runs on an attached thread, called through FindClass from a thread without a Java frame. */
  static String onAttached() throws InterruptedException {
    Thread t = Thread.currentThread();
    String inherited = LOCAL.get();
    LOCAL.set("set by " + t.getName());
    String first = "";
    if (firstAttached == null) {
      firstAttached = t;
    } else {
      first = ", first thread alive " + firstAttached.isAlive() + ", same thread "
          + (firstAttached == t) + ", same id " + (firstAttached.getId() == t.getId());
    }
    t.interrupt();
    boolean interrupted = Thread.interrupted();
    // A thread started by the attached one: it takes the attached thread's group.
    final String[] childGroup = {"not run"};
    Thread child = new Thread() {
      public void run() {
        childGroup[0] = getThreadGroup().getName();
      }
    };
    child.start();
    child.join();
    return "daemon " + t.isDaemon() + ", alive " + t.isAlive() + ", local " + inherited
        + ", group " + t.getThreadGroup().getName() + ", child's group " + childGroup[0]
        + ", interrupted " + interrupted + ", detach from Java " + detachFromJava() + first;
  }

  static String onAttachedNamed() throws InterruptedException {
    return "name " + Thread.currentThread().getName() + ", " + onAttached();
  }

  /** Waits up to 20 s for t to reach state. */
  static void awaitState(Thread t, Thread.State state) throws InterruptedException {
    long deadline = System.nanoTime() + 20_000_000_000L;
    while (t.getState() != state && System.nanoTime() < deadline) Thread.sleep(1);
  }

  /**
   * Runs on the attached thread that holds lock's monitor: one thread blocks on the monitor and
   * another joins the attached thread before it detaches.
   */
  static String holding(final Object lock) throws InterruptedException {
    holder = Thread.currentThread();
    ThreadGroup group = holder.getThreadGroup();
    String seen = "name " + holder.getName() + ", group " + group.getName() + " with "
        + group.activeCount() + " active, holds the lock " + Thread.holdsLock(lock);
    locker = new Thread() {
      public void run() {
        synchronized (lock) {
          lockerSaw = "locked, holder alive " + holder.isAlive();
        }
      }
    };
    joiner = new Thread() {
      public void run() {
        try {
          holder.join();
          joinerSaw = "woke, holder alive " + holder.isAlive();
        } catch (InterruptedException e) {
          joinerSaw = "interrupted";
        }
      }
    };
    locker.setDaemon(true);
    joiner.setDaemon(true);
    locker.start();
    joiner.start();
    awaitState(locker, Thread.State.BLOCKED);
    awaitState(joiner, Thread.State.WAITING);
    return seen + ", locker " + locker.getState() + ", joiner " + joiner.getState();
  }

  public static void main(String[] args) throws Exception {
    System.loadLibrary("jnichecks");
    boolean standard = args.length > 1 && args[1].equals("standard");
    System.out.print(attachCycle(standard));

    Object lock = new Object();
    ThreadGroup natives = new ThreadGroup("natives");
    System.out.print(holdAndDetach(lock, natives));
    // Bounded: a monitor kept or a joiner never woken shows in the output.
    locker.join(20_000);
    joiner.join(20_000);
    System.out.println("locker " + lockerSaw + "; joiner " + joinerSaw);
    System.out.println("holder " + holder.getState() + ", alive " + holder.isAlive()
        + ", group " + holder.getThreadGroup() + "; natives has " + natives.activeCount()
        + " active");

    URL[] path = {new File(args[0]).toURI().toURL()};
    URLClassLoader loader = new URLClassLoader(path, JniThreads.class.getClassLoader());
    Class<?> user = Class.forName("OnLoadUser", true, loader);
    System.out.println("JNI_OnLoad: " + user.getMethod("report").invoke(null));
  }
}
