/** Loads libjnionload, whose JNI_OnLoad finds OnLoadHelper: a class only this loader sees. */
public class OnLoadUser {
  static {
    System.loadLibrary("jnionload");
  }

  public static String report() {
    return OnLoadHelper.record;
  }
}
