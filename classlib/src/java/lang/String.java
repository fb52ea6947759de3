/*
 * Strings of this VM. A String is the VM's char[] whose class word is String: it declares no
 * instance field, and its characters are reached through the VM's natives only (allocString
 * gives a new string its storage, copyChars moves characters in and out, setCharacter stores one).
 * intern() asks the VM's table of image and literal strings first and keeps the others itself.
 */
package java.lang;

import java.io.ObjectStreamField;
import java.io.UnsupportedEncodingException;
import java.lang.ref.WeakReference;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.Formatter;
import java.util.Locale;
import java.util.Objects;
import java.util.StringJoiner;
import java.util.WeakHashMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public final class String implements java.io.Serializable, Comparable<String>, CharSequence {

    private static final long serialVersionUID = -6849794470754667710L;
    private static final ObjectStreamField[] serialPersistentFields = new ObjectStreamField[0];

    /* The VM's natives of the character storage. */
    private native void allocString(int length);
    private static native void copyChars(Object src, int srcPos, Object dst, int dstPos, int n);
    /* Turns a char[] of the caller's into a string in place, without a copy. */
    private static native String cast2string(char[] array, int length);
    /* Moves o into the immortal memory area; the binding table names it for the VM's callers. */
    private static native Object makeImmortal0(Object o);
    private native String findInternedSystemString();
    private native void setCharacter(int index, char c);
    private static native int indexOf(Object chars, int count, String str, int from);

    /* The number of characters: a VM native, as the storage holds it. */
    public native int length();
    public native char charAt(int index);
    public native int hashCode();
    public native boolean equals(Object anObject);
    public native int compareTo(String anotherString);

    public String() {
        allocString(0);
    }

    public String(String original) {
        int n = original.length();
        allocString(n);
        copyChars(original, 0, this, 0, n);
    }

    public String(char value[]) {
        this(value, 0, value.length);
    }

    public String(char value[], int offset, int count) {
        checkBounds(value.length, offset, count);
        allocString(count);
        copyChars(value, offset, this, 0, count);
    }

    public String(int[] codePoints, int offset, int count) {
        checkBounds(codePoints.length, offset, count);
        int n = 0;
        for (int i = offset; i < offset + count; i++) {
            int c = codePoints[i];
            if (!Character.isValidCodePoint(c)) {
                throw new IllegalArgumentException(Integer.toString(c));
            }
            n += Character.charCount(c);
        }
        allocString(n);
        int at = 0;
        for (int i = offset; i < offset + count; i++) {
            int c = codePoints[i];
            if (Character.isBmpCodePoint(c)) {
                setCharacter(at++, (char) c);
            } else {
                setCharacter(at++, Character.highSurrogate(c));
                setCharacter(at++, Character.lowSurrogate(c));
            }
        }
    }

    @Deprecated
    public String(byte ascii[], int hibyte, int offset, int count) {
        checkBounds(ascii.length, offset, count);
        allocString(count);
        int high = (hibyte & 0xff) << 8;
        for (int i = 0; i < count; i++) {
            setCharacter(i, (char) (high | (ascii[offset + i] & 0xff)));
        }
    }

    @Deprecated
    public String(byte ascii[], int hibyte) {
        this(ascii, hibyte, 0, ascii.length);
    }

    public String(byte bytes[], int offset, int length, String charsetName)
            throws UnsupportedEncodingException {
        this(decoded(charsetName, bytes, offset, length), true);
    }

    public String(byte bytes[], int offset, int length, Charset charset) {
        this(StringCoding.decode(Objects.requireNonNull(charset, "charset"), bytes,
                checkedOffset(bytes, offset, length), length), true);
    }

    public String(byte bytes[], String charsetName) throws UnsupportedEncodingException {
        this(bytes, 0, bytes.length, charsetName);
    }

    public String(byte bytes[], Charset charset) {
        this(bytes, 0, bytes.length, charset);
    }

    public String(byte bytes[], int offset, int length) {
        this(StringCoding.decode(bytes, checkedOffset(bytes, offset, length), length), true);
    }

    public String(byte bytes[]) {
        this(bytes, 0, bytes.length);
    }

    public String(StringBuffer buffer) {
        synchronized (buffer) {
            int n = buffer.length();
            allocString(n);
            copyChars(buffer.getValue(), 0, this, 0, n);
        }
    }

    public String(StringBuilder builder) {
        int n = builder.length();
        allocString(n);
        copyChars(builder.getValue(), 0, this, 0, n);
    }

    /* For the class library's own char arrays; the characters are copied all the same. */
    String(char[] value, boolean share) {
        int n = value.length;
        allocString(n);
        copyChars(value, 0, this, 0, n);
    }

    private static char[] decoded(String charsetName, byte[] bytes, int offset, int length)
            throws UnsupportedEncodingException {
        if (charsetName == null) {
            throw new NullPointerException("charsetName");
        }
        return StringCoding.decode(charsetName, bytes, checkedOffset(bytes, offset, length),
                length);
    }

    private static int checkedOffset(byte[] bytes, int offset, int length) {
        checkBounds(bytes.length, offset, length);
        return offset;
    }

    private static void checkBounds(int size, int offset, int count) {
        if (offset < 0) {
            throw new StringIndexOutOfBoundsException(offset);
        }
        if (count < 0) {
            throw new StringIndexOutOfBoundsException(count);
        }
        if (offset > size - count) {
            throw new StringIndexOutOfBoundsException(offset + count);
        }
    }

    /* begin .. end must lie within 0 .. size, in this order. */
    private static void checkRange(int begin, int end, int size) {
        if (begin < 0) {
            throw new StringIndexOutOfBoundsException(begin);
        }
        if (end > size) {
            throw new StringIndexOutOfBoundsException(end);
        }
        if (begin > end) {
            throw new StringIndexOutOfBoundsException(end - begin);
        }
    }

    private void checkIndex(int index, int size) {
        if (index < 0 || index >= size) {
            throw new StringIndexOutOfBoundsException(index);
        }
    }

    public boolean isEmpty() {
        return length() == 0;
    }

    public int codePointAt(int index) {
        int n = length();
        checkIndex(index, n);
        char c1 = charAt(index);
        if (Character.isHighSurrogate(c1) && index + 1 < n) {
            char c2 = charAt(index + 1);
            if (Character.isLowSurrogate(c2)) {
                return Character.toCodePoint(c1, c2);
            }
        }
        return c1;
    }

    public int codePointBefore(int index) {
        int i = index - 1;
        if (i < 0 || index > length()) {
            throw new StringIndexOutOfBoundsException(index);
        }
        char c2 = charAt(i);
        if (Character.isLowSurrogate(c2) && i > 0) {
            char c1 = charAt(i - 1);
            if (Character.isHighSurrogate(c1)) {
                return Character.toCodePoint(c1, c2);
            }
        }
        return c2;
    }

    public int codePointCount(int beginIndex, int endIndex) {
        if (beginIndex < 0 || endIndex > length() || beginIndex > endIndex) {
            throw new IndexOutOfBoundsException();
        }
        return Character.codePointCount(this, beginIndex, endIndex);
    }

    public int offsetByCodePoints(int index, int codePointOffset) {
        if (index < 0 || index > length()) {
            throw new IndexOutOfBoundsException();
        }
        return Character.offsetByCodePoints(this, index, codePointOffset);
    }

    /* Copies all characters into dst at dstBegin. */
    void getChars(char dst[], int dstBegin) {
        copyChars(this, 0, dst, dstBegin, length());
    }

    public void getChars(int srcBegin, int srcEnd, char dst[], int dstBegin) {
        checkRange(srcBegin, srcEnd, length());
        checkBounds(dst.length, dstBegin, srcEnd - srcBegin);
        copyChars(this, srcBegin, dst, dstBegin, srcEnd - srcBegin);
    }

    @Deprecated
    public void getBytes(int srcBegin, int srcEnd, byte dst[], int dstBegin) {
        checkRange(srcBegin, srcEnd, length());
        Objects.requireNonNull(dst);
        checkBounds(dst.length, dstBegin, srcEnd - srcBegin);
        for (int i = srcBegin; i < srcEnd; i++) {
            dst[dstBegin++] = (byte) charAt(i);
        }
    }

    public byte[] getBytes(String charsetName) throws UnsupportedEncodingException {
        if (charsetName == null) {
            throw new NullPointerException();
        }
        return StringCoding.encode(charsetName, toCharArray(), 0, length());
    }

    public byte[] getBytes(Charset charset) {
        if (charset == null) {
            throw new NullPointerException();
        }
        return StringCoding.encode(charset, toCharArray(), 0, length());
    }

    public byte[] getBytes() {
        return StringCoding.encode(toCharArray(), 0, length());
    }

    public boolean contentEquals(StringBuffer sb) {
        return contentEquals((CharSequence) sb);
    }

    public boolean contentEquals(CharSequence cs) {
        if (cs instanceof StringBuffer) {
            synchronized (cs) {
                return sameChars(cs);
            }
        }
        if (cs instanceof String) {
            return equals(cs);
        }
        return sameChars(cs);
    }

    private boolean sameChars(CharSequence cs) {
        int n = length();
        if (n != cs.length()) {
            return false;
        }
        for (int i = 0; i < n; i++) {
            if (charAt(i) != cs.charAt(i)) {
                return false;
            }
        }
        return true;
    }

    public boolean equalsIgnoreCase(String anotherString) {
        return this == anotherString || anotherString != null
                && anotherString.length() == length()
                && regionMatches(true, 0, anotherString, 0, length());
    }

    public static final Comparator<String> CASE_INSENSITIVE_ORDER =
            new CaseInsensitiveComparator();

    private static class CaseInsensitiveComparator implements Comparator<String>,
            java.io.Serializable {
        private static final long serialVersionUID = 8575799808933029326L;

        public int compare(String s1, String s2) {
            int n1 = s1.length();
            int n2 = s2.length();
            int min = Math.min(n1, n2);
            for (int i = 0; i < min; i++) {
                char c1 = s1.charAt(i);
                char c2 = s2.charAt(i);
                if (c1 != c2) {
                    c1 = Character.toUpperCase(c1);
                    c2 = Character.toUpperCase(c2);
                    if (c1 != c2) {
                        c1 = Character.toLowerCase(c1);
                        c2 = Character.toLowerCase(c2);
                        if (c1 != c2) {
                            return c1 - c2;
                        }
                    }
                }
            }
            return n1 - n2;
        }

        private Object readResolve() {
            return CASE_INSENSITIVE_ORDER;
        }
    }

    public int compareToIgnoreCase(String str) {
        return CASE_INSENSITIVE_ORDER.compare(this, str);
    }

    public boolean regionMatches(int toffset, String other, int ooffset, int len) {
        return regionMatches(false, toffset, other, ooffset, len);
    }

    public boolean regionMatches(boolean ignoreCase, int toffset, String other, int ooffset,
            int len) {
        if (ooffset < 0 || toffset < 0 || toffset > (long) length() - len
                || ooffset > (long) other.length() - len) {
            return false;
        }
        for (int i = 0; i < len; i++) {
            char c1 = charAt(toffset + i);
            char c2 = other.charAt(ooffset + i);
            if (c1 == c2) {
                continue;
            }
            if (ignoreCase) {
                char u1 = Character.toUpperCase(c1);
                char u2 = Character.toUpperCase(c2);
                if (u1 == u2 || Character.toLowerCase(u1) == Character.toLowerCase(u2)) {
                    continue;
                }
            }
            return false;
        }
        return true;
    }

    public boolean startsWith(String prefix, int toffset) {
        return toffset >= 0 && toffset <= length() - prefix.length()
                && regionMatches(toffset, prefix, 0, prefix.length());
    }

    public boolean startsWith(String prefix) {
        return startsWith(prefix, 0);
    }

    public boolean endsWith(String suffix) {
        return startsWith(suffix, length() - suffix.length());
    }

    public int indexOf(int ch) {
        return indexOf(ch, 0);
    }

    public int indexOf(int ch, int fromIndex) {
        int n = length();
        for (int i = Math.max(fromIndex, 0); i < n; i++) {
            if (codePointAt(ch, i, n)) {
                return i;
            }
        }
        return -1;
    }

    /* Whether code point ch starts at i of the first n characters. */
    private boolean codePointAt(int ch, int i, int n) {
        if (Character.isBmpCodePoint(ch)) {
            return charAt(i) == ch;
        }
        return Character.isValidCodePoint(ch) && i + 1 < n
                && charAt(i) == Character.highSurrogate(ch)
                && charAt(i + 1) == Character.lowSurrogate(ch);
    }

    public int lastIndexOf(int ch) {
        return lastIndexOf(ch, length() - 1);
    }

    public int lastIndexOf(int ch, int fromIndex) {
        for (int i = Math.min(fromIndex, length() - 1); i >= 0; i--) {
            if (codePointAt(ch, i, length())) {
                return i;
            }
        }
        return -1;
    }

    public int indexOf(String str) {
        return indexOf(str, 0);
    }

    public int indexOf(String str, int fromIndex) {
        int n = length();
        return indexOf(this, n, str, Math.min(fromIndex, n));
    }

    /* The first occurrence of target in source[sourceOffset .. sourceOffset + sourceCount),
     * relative to sourceOffset; AbstractStringBuilder searches its array with it. */
    static int indexOf(char[] source, int sourceOffset, int sourceCount, String target,
            int fromIndex) {
        return indexOf(source, sourceOffset, sourceCount, target.toCharArray(), 0,
                target.length(), fromIndex);
    }

    static int indexOf(char[] source, int sourceOffset, int sourceCount, char[] target,
            int targetOffset, int targetCount, int fromIndex) {
        if (fromIndex >= sourceCount) {
            return targetCount == 0 ? sourceCount : -1;
        }
        if (fromIndex < 0) {
            fromIndex = 0;
        }
        if (targetCount == 0) {
            return fromIndex;
        }
        for (int i = fromIndex; i <= sourceCount - targetCount; i++) {
            if (matchesAt(source, sourceOffset + i, target, targetOffset, targetCount)) {
                return i;
            }
        }
        return -1;
    }

    private static boolean matchesAt(char[] source, int at, char[] target, int targetOffset,
            int targetCount) {
        for (int j = 0; j < targetCount; j++) {
            if (source[at + j] != target[targetOffset + j]) {
                return false;
            }
        }
        return true;
    }

    public int lastIndexOf(String str) {
        return lastIndexOf(str, length());
    }

    public int lastIndexOf(String str, int fromIndex) {
        char[] chars = toCharArray();
        return lastIndexOf(chars, 0, chars.length, str.toCharArray(), 0, str.length(),
                fromIndex);
    }

    static int lastIndexOf(char[] source, int sourceOffset, int sourceCount, String target,
            int fromIndex) {
        return lastIndexOf(source, sourceOffset, sourceCount, target.toCharArray(), 0,
                target.length(), fromIndex);
    }

    static int lastIndexOf(char[] source, int sourceOffset, int sourceCount, char[] target,
            int targetOffset, int targetCount, int fromIndex) {
        int last = sourceCount - targetCount;
        if (fromIndex < 0) {
            return -1;
        }
        if (fromIndex > last) {
            fromIndex = last;
        }
        if (targetCount == 0) {
            return fromIndex;
        }
        for (int i = fromIndex; i >= 0; i--) {
            if (matchesAt(source, sourceOffset + i, target, targetOffset, targetCount)) {
                return i;
            }
        }
        return -1;
    }

    public String substring(int beginIndex) {
        return substring(beginIndex, length());
    }

    public String substring(int beginIndex, int endIndex) {
        int n = length();
        checkRange(beginIndex, endIndex, n);
        if (beginIndex == 0 && endIndex == n) {
            return this;
        }
        return new String(this, beginIndex, endIndex - beginIndex);
    }

    /* count characters of s from offset. */
    private String(String s, int offset, int count) {
        allocString(count);
        copyChars(s, offset, this, 0, count);
    }

    public CharSequence subSequence(int beginIndex, int endIndex) {
        return substring(beginIndex, endIndex);
    }

    public String concat(String str) {
        int n = str.length();
        if (n == 0) {
            return this;
        }
        char[] chars = new char[length() + n];
        getChars(chars, 0);
        str.getChars(chars, length());
        return cast2string(chars, chars.length);
    }

    public String replace(char oldChar, char newChar) {
        if (oldChar == newChar || indexOf(oldChar) < 0) {
            return this;
        }
        char[] chars = toCharArray();
        for (int i = 0; i < chars.length; i++) {
            if (chars[i] == oldChar) {
                chars[i] = newChar;
            }
        }
        return cast2string(chars, chars.length);
    }

    public boolean matches(String regex) {
        return Pattern.matches(regex, this);
    }

    public boolean contains(CharSequence s) {
        return indexOf(s.toString()) > -1;
    }

    public String replaceFirst(String regex, String replacement) {
        return Pattern.compile(regex).matcher(this).replaceFirst(replacement);
    }

    public String replaceAll(String regex, String replacement) {
        return Pattern.compile(regex).matcher(this).replaceAll(replacement);
    }

    public String replace(CharSequence target, CharSequence replacement) {
        return Pattern.compile(target.toString(), Pattern.LITERAL).matcher(this)
                .replaceAll(Matcher.quoteReplacement(replacement.toString()));
    }

    public String[] split(String regex, int limit) {
        return Pattern.compile(regex).split(this, limit);
    }

    public String[] split(String regex) {
        return split(regex, 0);
    }

    public static String join(CharSequence delimiter, CharSequence... elements) {
        Objects.requireNonNull(elements);
        return join(delimiter, java.util.Arrays.asList(elements));
    }

    public static String join(CharSequence delimiter,
            Iterable<? extends CharSequence> elements) {
        Objects.requireNonNull(delimiter);
        Objects.requireNonNull(elements);
        StringJoiner joiner = new StringJoiner(delimiter);
        for (CharSequence cs : elements) {
            joiner.add(cs);
        }
        return joiner.toString();
    }

    /* Languages whose case mappings depend on the context. */
    private static boolean contextualCasing(Locale locale) {
        String language = locale.getLanguage();
        return language.equals("tr") || language.equals("az") || language.equals("lt");
    }

    public String toLowerCase(Locale locale) {
        return mapCase(locale, false);
    }

    public String toLowerCase() {
        return toLowerCase(Locale.getDefault());
    }

    public String toUpperCase(Locale locale) {
        return mapCase(locale, true);
    }

    /* Maps every code point to upper or lower case; a mapping to several characters comes as
     * Character.ERROR from the one-character forms. */
    private String mapCase(Locale locale, boolean upper) {
        if (locale == null) {
            throw new NullPointerException();
        }
        boolean contextual = contextualCasing(locale);
        StringBuilder sb = new StringBuilder(length());
        for (int i = 0; i < length(); ) {
            int c = codePointAt(i);
            int mapped;
            if (upper) {
                mapped = contextual ? ConditionalSpecialCasing.toUpperCaseEx(this, i, locale)
                        : Character.toUpperCaseEx(c);
            } else if (contextual || c == '\u03A3' || c == '\u0130') {
                mapped = ConditionalSpecialCasing.toLowerCaseEx(this, i, locale);
            } else {
                mapped = Character.toLowerCase(c);
            }
            if (mapped != Character.ERROR) {
                sb.appendCodePoint(mapped);
            } else if (!upper) {
                sb.append(ConditionalSpecialCasing.toLowerCaseCharArray(this, i, locale));
            } else {
                sb.append(contextual
                        ? ConditionalSpecialCasing.toUpperCaseCharArray(this, i, locale)
                        : Character.toUpperCaseCharArray(c));
            }
            i += Character.charCount(c);
        }
        // Nothing changed: the string itself, as the contract of the case mappings says.
        return contentEquals(sb) ? this : sb.toString();
    }

    public String toUpperCase() {
        return toUpperCase(Locale.getDefault());
    }

    public String trim() {
        int begin = 0;
        int end = length();
        while (begin < end && charAt(begin) <= ' ') {
            begin++;
        }
        while (begin < end && charAt(end - 1) <= ' ') {
            end--;
        }
        return substring(begin, end);
    }

    public String toString() {
        return this;
    }

    public char[] toCharArray() {
        char[] chars = new char[length()];
        getChars(chars, 0);
        return chars;
    }

    public static String format(String format, Object... args) {
        return new Formatter().format(format, args).toString();
    }

    public static String format(Locale l, String format, Object... args) {
        return new Formatter(l).format(format, args).toString();
    }

    public static String valueOf(Object obj) {
        return obj == null ? "null" : obj.toString();
    }

    public static String valueOf(char data[]) {
        return new String(data);
    }

    public static String valueOf(char data[], int offset, int count) {
        return new String(data, offset, count);
    }

    public static String copyValueOf(char data[], int offset, int count) {
        return new String(data, offset, count);
    }

    public static String copyValueOf(char data[]) {
        return new String(data);
    }

    public static String valueOf(boolean b) {
        return b ? "true" : "false";
    }

    public static String valueOf(char c) {
        return cast2string(new char[] {c}, 1);
    }

    public static String valueOf(int i) {
        return Integer.toString(i);
    }

    public static String valueOf(long l) {
        return Long.toString(l);
    }

    public static String valueOf(float f) {
        return Float.toString(f);
    }

    public static String valueOf(double d) {
        return Double.toString(d);
    }

    /* Strings interned by Java code that the VM's table does not hold, kept while they live.
     * A holder class, so that String's own initialisation needs no weak map. */
    private static final class Interned {
        static final WeakHashMap<String, WeakReference<String>> MAP = new WeakHashMap<>();
    }

    public String intern() {
        String s = findInternedSystemString();
        if (s != null) {
            return s;
        }
        WeakHashMap<String, WeakReference<String>> map = Interned.MAP;
        synchronized (map) {
            WeakReference<String> ref = map.get(this);
            s = ref != null ? ref.get() : null;
            if (s == null) {
                s = this;
                map.put(s, new WeakReference<>(s));
            }
            return s;
        }
    }
}
