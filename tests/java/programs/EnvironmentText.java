/*
 * What the VM made of text from the environment, escaped, on standard error (the bad-input
 * suite compares that line): the class path's entries after the first (the test classes) and the
 * library path's entries that are not plain ASCII.
 */
public class EnvironmentText {
    static String escaped(String text) {
        StringBuilder out = new StringBuilder();
        for (char c : text.toCharArray()) {
            out.append(c >= ' ' && c < 127 ? String.valueOf(c) : String.format("\\u%04x", (int) c));
        }
        return out.toString();
    }

    public static void main(String[] args) {
        String[] classPath = System.getProperty("java.class.path").split(":");
        StringBuilder line = new StringBuilder();
        for (int i = 1; i < classPath.length; i++) {
            line.append(escaped(classPath[i])).append(' ');
        }
        line.append("--");
        for (String entry : System.getProperty("java.library.path").split(":")) {
            if (!escaped(entry).equals(entry)) {
                line.append(' ').append(escaped(entry));
            }
        }
        System.err.println(line);
    }
}
