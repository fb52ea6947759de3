/*
 * Paths the interpreter takes without leaving its loop, each run warm and then fed what its
 * earlier runs never showed it: String's length, charAt, hashCode and equals on short, odd,
 * long and empty strings, bad indexes and foreign arguments, through String, CharSequence and
 * Object call sites; reference array stores of every element kind with their failures; table and
 * lookup switches at and past their edges; string switches; type checks against interfaces and
 * arrays with classes loaded later; handler search order; monitors.
 */
import java.util.ArrayList;
import java.util.List;

public class LoopPaths {
    static final String[] WORDS = {"", "a", "ab", "abc", "\u0000", "\u0000\u0000", "Aa", "BB",
        "polygenelubricants", "x\uffffy", "GydZG_", "\ud800\udc00"};

    static String longText(int n, char last) {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < n - 1; i++) b.append((char) ('a' + i % 26));
        return b.append(last).toString();
    }

    static int charSum(CharSequence s) {
        int sum = 0;
        for (int i = 0; i < s.length(); i++) sum = sum * 31 + s.charAt(i);
        return sum;
    }

    static String charAt(String s, int i) {
        try {
            return String.valueOf((int) s.charAt(i));
        } catch (StringIndexOutOfBoundsException e) {
            return "SIOOBE";
        }
    }

    static void strings() {
        List<String> all = new ArrayList<>();
        for (String w : WORDS) all.add(w);
        for (int n : new int[] {511, 512, 513, 1000, 4096}) {
            all.add(longText(n, 'z'));
            all.add(longText(n, 'y'));
        }
        // Copies: equal strings that are other objects, hashes not kept yet.
        List<String> copies = new ArrayList<>();
        for (String w : all) copies.add(new String(w.toCharArray()));
        long lengths = 0, hashes = 0, sums = 0;
        for (int round = 0; round < 30; round++) {
            for (String w : all) {
                lengths += w.length();
                hashes += w.hashCode();
                sums += charSum(w);
            }
        }
        System.out.println("lengths " + lengths + " hashes " + hashes + " chars " + sums);
        StringBuilder line = new StringBuilder("hash");
        for (String w : copies) line.append(' ').append(w.hashCode());
        System.out.println(line);
        int[] counts = new int[4];
        for (int i = 0; i < all.size(); i++) {
            for (int j = 0; j < all.size(); j++) {
                String a = all.get(i);
                counts[0] += a.equals(all.get(j)) ? 1 : 0;
                counts[1] += a.equals(copies.get(j)) ? 1 : 0;
                counts[2] += ((Object) copies.get(j)).equals(a) ? 1 : 0;
            }
            counts[3] += all.get(i).equals(null) || all.get(i).equals(new StringBuilder(all.get(i)))
                    || all.get(i).equals((Object) all.get(i).toCharArray()) ? 1 : 0;
        }
        System.out.println("equals " + counts[0] + " " + counts[1] + " " + counts[2] + " "
                + counts[3]);
        line = new StringBuilder("charAt");
        for (int i : new int[] {0, 2, 3, -1, Integer.MIN_VALUE, Integer.MAX_VALUE}) {
            line.append(' ').append(charAt("abc", i));
        }
        line.append(' ').append(charAt("", 0)).append(' ').append(charAt(all.get(all.size() - 1), 4095))
                .append(' ').append(charAt(all.get(all.size() - 1), 4096));
        System.out.println(line);
        CharSequence[] sequences = {"text", new StringBuilder("text"), "text".subSequence(1, 3)};
        line = new StringBuilder("sequences");
        for (int i = 0; i < 300; i++) charSum(sequences[0]);
        for (CharSequence cs : sequences) line.append(' ').append(charSum(cs));
        System.out.println(line);
        try {
            String none = null;
            for (int i = 0; i < 200; i++) none = i < 199 ? "x" : null;
            System.out.println(none.length());
        } catch (NullPointerException e) {
            System.out.println("null receiver " + e.getClass().getName());
        }
    }

    static String kind(String s) {
        switch (s) {
            case "Aa":
                return "Aa";
            case "BB":
                return "BB";
            case "":
                return "empty";
            case "polygenelubricants":
                return "long";
            default:
                return "other";
        }
    }

    static void stringSwitches() {
        StringBuilder line = new StringBuilder("string switch");
        for (int i = 0; i < 200; i++) kind(WORDS[i % WORDS.length]);
        for (String w : WORDS) line.append(' ').append(kind(w));
        line.append(' ').append(kind(new String("Aa"))).append(' ').append(kind("AaAa"));
        System.out.println(line);
    }

    static int table(int k) {
        switch (k) {
            case -2:
                return 1;
            case -1:
                return 2;
            case 0:
                return 3;
            case 1:
                return 4;
            case 3:
                return 5;
            default:
                return 0;
        }
    }

    static int lookup(int k) {
        switch (k) {
            case Integer.MIN_VALUE:
                return 1;
            case -100000:
                return 2;
            case -1:
                return 3;
            case 7:
                return 4;
            case 65536:
                return 5;
            case Integer.MAX_VALUE:
                return 6;
            default:
                return 0;
        }
    }

    static int wideTable(int k) {
        switch (k) {
            case Integer.MAX_VALUE - 2:
                return 1;
            case Integer.MAX_VALUE - 1:
                return 2;
            case Integer.MAX_VALUE:
                return 3;
            default:
                return 0;
        }
    }

    static void switches() {
        int[] keys = {Integer.MIN_VALUE, Integer.MIN_VALUE + 1, -100001, -100000, -3, -2, -1, 0, 1,
            2, 3, 4, 7, 65535, 65536, Integer.MAX_VALUE - 3, Integer.MAX_VALUE - 2,
            Integer.MAX_VALUE - 1, Integer.MAX_VALUE};
        StringBuilder line = new StringBuilder("switch");
        for (int k : keys) line.append(' ').append(table(k)).append(lookup(k)).append(wideTable(k));
        System.out.println(line);
    }

    interface Animal {
    }

    interface Pet extends Animal {
    }

    static class Dog implements Pet {
    }

    static class Puppy extends Dog {
    }

    static class Rock {
    }

    static String store(Object[] array, Object value) {
        try {
            array[1] = value;
            return array[1] == value ? "ok" : "lost";
        } catch (ArrayStoreException e) {
            return "ASE";
        } catch (ArrayIndexOutOfBoundsException e) {
            return "AIOOBE";
        } catch (NullPointerException e) {
            return "NPE";
        }
    }

    static void arrayStores() {
        Object[][] arrays = {new Object[2], new Animal[2], new Pet[2], new Dog[2], new Puppy[2],
            new String[2], new Object[2][], new Animal[2][], new Cloneable[2],
            new java.io.Serializable[2], new Object[1], null};
        Object[] values = {null, new Dog(), new Puppy(), new Rock(), "s", new Dog[0], new Puppy[1],
            new int[1], new Object[0], new Animal[0][]};
        Object[] warm = arrays[4];
        for (int i = 0; i < 1000; i++) store(warm, values[2]);
        for (Object[] a : arrays) {
            StringBuilder line = new StringBuilder(a == null ? "null" : a.getClass().getSimpleName());
            for (Object v : values) line.append(' ').append(store(a, v));
            System.out.println(line);
        }
        // A store that keeps the only reference to its value through collections.
        Object[] keep = new Object[64];
        for (int i = 0; i < 5000; i++) keep[i % 64] = new int[] {i};
        long sum = 0;
        for (Object o : keep) sum += ((int[]) o)[0];
        System.out.println("kept " + sum);
    }

    static class Late implements Pet {
    }

    static String check(Object o) {
        StringBuilder b = new StringBuilder();
        b.append(o instanceof Animal ? 'A' : '-').append(o instanceof Pet ? 'P' : '-')
                .append(o instanceof Dog ? 'D' : '-').append(o instanceof Animal[] ? 'a' : '-')
                .append(o instanceof Pet[][] ? 'p' : '-').append(o instanceof Cloneable ? 'c' : '-');
        try {
            Pet p = (Pet) o;
            b.append(p == null ? 'n' : 'y');
        } catch (ClassCastException e) {
            b.append('x');
        }
        return b.toString();
    }

    static void typeChecks() throws Exception {
        Object[] subjects = {new Dog(), new Puppy(), new Rock(), null, "s", new Pet[1],
            new Dog[1][1], new Animal[0][0], new Rock[1], new int[1], new Object()};
        for (int i = 0; i < 3000; i++) check(subjects[i % 3]);
        StringBuilder line = new StringBuilder("checks");
        for (Object o : subjects) line.append(' ').append(check(o));
        Object late = Class.forName("LoopPaths$Late").newInstance();
        line.append(" late ").append(check(late)).append(' ').append(check(new Late[1][1]));
        System.out.println(line);
    }

    static class Failure extends RuntimeException {
        Failure(String m) {
            super(m, null, false, false);
        }
    }

    static class SubFailure extends Failure {
        SubFailure(String m) {
            super(m);
        }
    }

    static void thrower(int depth, int kind) {
        if (depth > 0) {
            thrower(depth - 1, kind);
            return;
        }
        switch (kind) {
            case 0:
                throw new Failure("f");
            case 1:
                throw new SubFailure("s");
            case 2:
                throw new IllegalStateException("i");
            default:
                throw new Error("e");
        }
    }

    static String handlers(int depth, int kind) {
        StringBuilder b = new StringBuilder();
        try {
            try {
                try {
                    thrower(depth, kind);
                } catch (SubFailure e) {
                    b.append("sub:").append(e.getMessage());
                } finally {
                    b.append("/fin1");
                }
                b.append("/after");
            } catch (Failure e) {
                b.append("fail:").append(e.getMessage());
                throw new IllegalArgumentException("rethrown", e);
            } catch (RuntimeException e) {
                b.append("rt:").append(e.getMessage());
            } finally {
                b.append("/fin2");
            }
        } catch (IllegalArgumentException e) {
            b.append("/iae:").append(e.getCause().getMessage());
        } catch (Throwable t) {
            b.append("/t:").append(t.getMessage());
        }
        return b.toString();
    }

    static void exceptions() {
        for (int i = 0; i < 500; i++) handlers(i % 5, i % 4);
        StringBuilder line = new StringBuilder("handlers");
        for (int kind = 0; kind < 4; kind++) {
            for (int depth : new int[] {0, 3}) line.append(' ').append(handlers(depth, kind));
        }
        System.out.println(line);
    }

    static final Object LOCK = new Object();
    static int counter;

    static void monitors() throws Exception {
        Thread other = new Thread(() -> {
            for (int i = 0; i < 20000; i++) {
                synchronized (LOCK) {
                    counter++;
                }
            }
        });
        other.start();
        for (int i = 0; i < 20000; i++) {
            synchronized (LOCK) {
                synchronized (LOCK) {
                    counter--;
                }
            }
        }
        other.join();
        String released;
        try {
            synchronized (LOCK) {
                throw new Failure("inside");
            }
        } catch (Failure e) {
            released = Thread.holdsLock(LOCK) ? "held" : "released";
        }
        try {
            Object none = null;
            synchronized (none) {
                counter++;
            }
        } catch (NullPointerException e) {
            released += " NPE";
        }
        System.out.println("monitors " + counter + " " + released);
    }

    public static void main(String[] args) throws Exception {
        strings();
        stringSwitches();
        switches();
        arrayStores();
        typeChecks();
        exceptions();
        monitors();
    }
}
