/*
 * Collections and generics: lists, sets, maps, queues and their iterators, sorting with
 * comparators, and generic classes and methods with bounds and wildcards.
 */
import java.util.*;

public class Collections {
    // A generic pair; compare() orders by the first component, then the second.
    static final class Pair<A extends Comparable<A>, B extends Comparable<B>>
            implements Comparable<Pair<A, B>> {
        final A first;
        final B second;

        Pair(A first, B second) {
            this.first = first;
            this.second = second;
        }

        public int compareTo(Pair<A, B> o) {
            int c = first.compareTo(o.first);
            return c != 0 ? c : second.compareTo(o.second);
        }

        public String toString() {
            return "(" + first + ", " + second + ")";
        }
    }

    static <T extends Comparable<? super T>> T max(Collection<? extends T> items) {
        Iterator<? extends T> it = items.iterator();
        T best = it.next();
        while (it.hasNext()) {
            T next = it.next();
            if (next.compareTo(best) > 0) {
                best = next;
            }
        }
        return best;
    }

    static double sum(List<? extends Number> numbers) {
        double total = 0;
        for (Number n : numbers) {
            total += n.doubleValue();
        }
        return total;
    }

    static void fill(List<? super Integer> into, int n) {
        for (int i = 0; i < n; i++) {
            into.add(i * i);
        }
    }

    public static void main(String[] args) {
        List<String> words = new ArrayList<>(Arrays.asList("pear", "fig", "apple", "kiwi",
                "banana", "fig"));
        words.add(2, "cherry");
        words.remove("fig");
        System.out.println(words + " " + words.size() + " " + words.indexOf("fig") + " "
                + words.lastIndexOf("fig") + " " + words.contains("kiwi"));
        java.util.Collections.sort(words);
        System.out.println(words + " " + java.util.Collections.binarySearch(words, "kiwi"));
        words.sort(Comparator.comparing(String::length).thenComparing(Comparator.reverseOrder()));
        System.out.println(words + " " + max(words) + " " + words.subList(1, 3));
        for (Iterator<String> it = words.iterator(); it.hasNext();) {
            if (it.next().length() == 3) {
                it.remove();
            }
        }
        System.out.println(words);
        try {
            for (String w : words) {
                words.add(w);
            }
        } catch (ConcurrentModificationException e) {
            System.out.println("ConcurrentModificationException");
        }

        LinkedList<Integer> linked = new LinkedList<>();
        fill(linked, 5);
        linked.addFirst(-1);
        linked.removeLast();
        System.out.println(linked + " " + linked.getFirst() + " " + linked.peekLast() + " "
                + sum(linked));

        Map<String, Integer> counts = new HashMap<>();
        for (String w : "the cat and the dog and the bird".split(" ")) {
            counts.merge(w, 1, Integer::sum);
        }
        System.out.println(new TreeMap<>(counts) + " " + counts.get("the") + " "
                + counts.getOrDefault("fish", 0) + " " + counts.containsKey("cat"));
        Map<Integer, String> big = new HashMap<>();
        for (int i = 0; i < 10000; i++) {
            big.put(i, "v" + i);
        }
        for (int i = 0; i < 10000; i += 2) {
            big.remove(i);
        }
        System.out.println(big.size() + " " + big.get(9999) + " " + big.get(9998));

        LinkedHashMap<String, Integer> ordered = new LinkedHashMap<>();
        ordered.put("z", 1);
        ordered.put("a", 2);
        ordered.put("m", 3);
        ordered.remove("a");
        ordered.put("a", 4);
        System.out.println(ordered + " " + ordered.keySet() + " " + ordered.values());

        TreeSet<Pair<String, Integer>> pairs = new TreeSet<>();
        pairs.add(new Pair<>("b", 2));
        pairs.add(new Pair<>("a", 9));
        pairs.add(new Pair<>("b", 1));
        pairs.add(new Pair<>("a", 9));
        System.out.println(pairs + " " + pairs.first() + " " + pairs.headSet(new Pair<>("b", 2)));
        TreeMap<Integer, String> tree = new TreeMap<>();
        for (int i = 10; i > 0; i -= 3) {
            tree.put(i, "n" + i);
        }
        System.out.println(tree + " " + tree.floorKey(5) + " " + tree.ceilingEntry(5) + " "
                + tree.descendingMap() + " " + tree.firstKey());

        PriorityQueue<Integer> heap = new PriorityQueue<>(Comparator.reverseOrder());
        heap.addAll(Arrays.asList(5, 1, 8, 3, 9, 2));
        StringBuilder polled = new StringBuilder();
        while (!heap.isEmpty()) {
            polled.append(heap.poll()).append(' ');
        }
        ArrayDeque<Character> deque = new ArrayDeque<>();
        deque.push('a');
        deque.offerLast('z');
        deque.push('b');
        System.out.println(polled.toString().trim() + " " + deque + " " + deque.pollLast() + " "
                + deque.pop());

        Set<Integer> set = new HashSet<>(Arrays.asList(1, 2, 3, 4));
        set.retainAll(Arrays.asList(2, 4, 6));
        EnumMap<Thread.State, Integer> states = new EnumMap<>(Thread.State.class);
        states.put(Thread.State.WAITING, 2);
        states.put(Thread.State.NEW, 1);
        BitSet bits = new BitSet();
        bits.set(1);
        bits.set(5, 8);
        System.out.println(new TreeSet<>(set) + " " + states + " " + bits + " "
                + bits.cardinality());

        List<Integer> fixed = java.util.Collections.unmodifiableList(Arrays.asList(3, 1, 2));
        try {
            fixed.add(4);
        } catch (UnsupportedOperationException e) {
            System.out.println("unmodifiable " + fixed);
        }
        int[] array = {5, 3, 9, 1};
        Arrays.sort(array);
        Integer[] boxed = {5, 3, 9, 1};
        Arrays.sort(boxed, java.util.Collections.reverseOrder());
        System.out.println(Arrays.toString(array) + " " + Arrays.toString(boxed) + " "
                + Arrays.binarySearch(array, 9) + " " + Arrays.equals(array, new int[] {1, 3, 5, 9})
                + " " + Arrays.asList(boxed).hashCode());
    }
}
