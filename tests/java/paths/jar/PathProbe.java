/*
 * The class path tests' probe as its jar holds it.
 */
public class PathProbe {
    public static String where() {
        return "jar";
    }
}
