/*
 * Strings as the VM's char arrays: construction, search, case mapping, hashing and interning.
 */
public class StringBehaviour {
    public static void main(String[] args) throws Exception {
        String s = new String(new char[] {'h', 'e', 'l', 'l', 'o'});
        System.out.println(s + " " + s.length() + " " + s.hashCode() + " " + "hello".hashCode());
        System.out.println(s.equals("hello") + " " + (s == "hello") + " " + (s.intern() == "hello"));
        System.out.println(s.substring(1, 4) + " " + s.indexOf('l') + " " + s.lastIndexOf("l")
                + " " + s.indexOf("lo") + " " + s.indexOf("x"));
        System.out.println(s.concat(", world").toUpperCase() + " " + "ÀÉÎ".toLowerCase());
        // A mapping that changes nothing gives the string itself; one that does, a new string.
        String lower = "lower case only", upper = "UPPER", mixed = "Mixed";
        System.out.println((lower.toLowerCase() == lower) + " " + (upper.toUpperCase() == upper)
                + " " + (lower.toLowerCase(java.util.Locale.ROOT) == lower) + " "
                + ("".toUpperCase() == "") + " " + (mixed.toLowerCase() == mixed) + " "
                + (mixed.toUpperCase() == mixed));
        System.out.println("a,b,,c".split(",").length + " " + String.join("-", "x", "y", "z"));
        System.out.println("abc".compareTo("abd") + " " + "b".compareTo("a") + " "
                + "ab".compareTo("abc") + " " + "ABC".equalsIgnoreCase("abc"));
        System.out.println(String.format("%05d|%-4s|%.2f", 42, "ab", 3.14159));
        System.out.println(new String("\u00e9t\u00e9".getBytes("UTF-8"), "UTF-8") + " "
                + "\ud83d\ude00".codePointAt(0) + " " + "  trim  ".trim() + "|");
        StringBuilder sb = new StringBuilder("abcabc");
        System.out.println(sb.indexOf("ca") + " " + sb.lastIndexOf("ab") + " " + sb.reverse());
        try {
            "abc".charAt(3);
        } catch (StringIndexOutOfBoundsException e) {
            System.out.println("charAt(3) out of bounds");
        }
    }
}
