package jni;

// The words of the VM's java.lang.Thread up to its allocation handler, in the same order, so
// that attached threads of the JNI tests get a Thread object of the right layout, with the
// constructor and exit method that attaching and detaching run.
public class ThreadLayout {
  static int made;
  static int exited;
  private volatile Object pendingException;
  private long internalThread;
  private Object detailErrorMsg;
  private volatile String name;
  private Object target;
  private Object group;
  private int priority;
  private volatile int flags;
  private final Object joinedThreads = new Object();
  private Object contextClassLoader;
  private Object[] scopeStack;
  private int scopeStackTop;
  private Object allocHandler;

  private ThreadLayout(boolean main) {
    made++;
  }

  private void exit() {
    exited++;
  }
}
