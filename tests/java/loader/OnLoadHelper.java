/** Found by FindClass inside JNI_OnLoad. */
public class OnLoadHelper {
  static String record = "not called";

  static void loaded(int version) {
    record = "helper of " + OnLoadHelper.class.getClassLoader().getClass().getName()
        + ", JNI version at least 1.6 " + (version >= 0x10006);
  }
}
