import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

public class Features {
    static void fail(int depth) {
        if (depth == 0) {
            throw new IllegalStateException("deep " + depth);
        }
        fail(depth - 1);
    }

    public static void main(String[] args) {
        System.out.println(String.format("%d-%s-%.2f-%x", 42, "text", 3.14159, 255));
        List<String> list = new ArrayList<>();
        for (int i = 0; i < 5; i++) {
            list.add("item" + i);
        }
        Map<String, Integer> map = new HashMap<>();
        for (String s : list) {
            map.put(s, s.length() * 10);
        }
        System.out.println(list + " " + map.get("item3") + " " + map.size());
        try {
            fail(2);
        } catch (IllegalStateException e) {
            e.printStackTrace(System.out);
        }
    }
}
