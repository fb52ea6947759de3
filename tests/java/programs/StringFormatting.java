/*
 * Building and formatting text: StringBuilder edits, String.format's conversions, flags, widths
 * and precisions, number-to-text conversions and their parsing back.
 */
import java.util.Locale;

public class StringFormatting {
    public static void main(String[] args) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < 5; i++) {
            sb.append(i).append(',');
        }
        sb.setLength(sb.length() - 1);
        sb.insert(0, "[").append(']').replace(1, 2, "zero").deleteCharAt(sb.length() - 2);
        System.out.println(sb + " " + sb.length() + " " + sb.charAt(1));
        sb.setCharAt(1, 'Z');
        System.out.println(sb.reverse() + " " + new StringBuilder().append(1.5f).append('c')
                .append(true).append((Object) null).append(new char[] {'x', 'y'}).append(7L));

        System.out.println(String.format("%d|%5d|%-5d|%05d|%+d|%,d|%(d", 42, 42, 42, 42, 42,
                1234567, -42));
        System.out.println(String.format("%x|%X|%o|%#x|%#o|%08X", 255, 255, 8, 255, 8, -1));
        System.out.println(String.format("%s|%10s|%-10s|%.3s|%S|%c|%b|%b|%%|%n", "text",
                "right", "left", "truncate", "upper", 'q', null, "x").trim());
        System.out.println(String.format(Locale.ROOT, "%.0f|%.1f|%.2f|%10.3f|%-10.1f|%e|%.3E|%g",
                2.5, 0.05, 0.125, Math.PI, -1.25, 12345.678, 0.000123, 0.0001));
        System.out.println(String.format("%2$s %1$s %2$s|%s %<s", "a", "b"));
        System.out.println(String.format("%d %d %d %d", Byte.MIN_VALUE, Short.MAX_VALUE,
                Integer.MIN_VALUE, Long.MAX_VALUE));

        System.out.println(Integer.toString(255, 16) + " " + Integer.toBinaryString(10) + " "
                + Integer.toHexString(-1) + " " + Long.toOctalString(64) + " "
                + Integer.parseInt("-123") + " " + Integer.parseInt("7f", 16) + " "
                + Long.parseLong("9223372036854775807"));
        System.out.println(0.1 + 0.2 + " " + 1.0 / 3 + " " + 100.0 + " " + 1e7 + " " + 1.0e-3
                + " " + 1e-4 + " " + 123456789.0f + " " + (float) 0.1 + " " + Double.MIN_VALUE);
        System.out.println(1.0 / 0 + " " + -1.0 / 0 + " " + 0.0 / 0 + " " + -0.0 + " "
                + Double.parseDouble("2.5e3") + " " + Float.parseFloat("-0.125") + " "
                + Double.valueOf("0x1p4"));
        System.out.println((char) 65 + "" + 'b' + (int) 'c' + " " + Character.toUpperCase('d')
                + Character.isDigit('7') + Character.isLetter('_') + " " + (byte) 200 + " "
                + (short) 70000 + " " + (int) 3.99 + " " + (int) -3.99 + " " + (long) 1e19
                + " " + (int) Double.NaN + " " + Math.round(-2.5) + " " + Math.round(2.5));

        try {
            Integer.parseInt("12x");
        } catch (NumberFormatException e) {
            System.out.println("NumberFormatException " + e.getMessage());
        }
        try {
            String.format("%d", "text");
        } catch (java.util.IllegalFormatConversionException e) {
            System.out.println("IllegalFormatConversionException " + e.getMessage());
        }
        String joined = String.join("/", "usr", "local", "bin");
        System.out.println(joined + " " + joined.replace('/', '.') + " "
                + joined.replaceAll("[aeiou]", "_") + " " + "a-b-c".split("-", 2)[1] + " "
                + "Mixed Case".toLowerCase(Locale.ROOT));
    }
}
