/** A misused JNI function under -Xcheck:jni: the fatal report ends the VM with status 1. */
public class JniChecked {
  static native void misuse(String how, Object argument);

  public static void main(String[] args) {
    System.loadLibrary("jnichecks");
    System.out.println("before " + args[0]);
    misuse(args[0], "not an array");
    System.out.println("not reached");
  }
}
