/*
 * The class path tests' probe as its directory holds it.
 */
public class PathProbe {
    public static String where() {
        return "directory";
    }
}
